/*
 * Cuts multi-line text to the maximum and sends it as "input", but waits while a composition is
 * open.
 */
#include "platform/input/TextViewDelegate.h"

#include <cstdint>

#include "platform/input/InputBox.h"
#include "platform/input/TextEntryView.h"
#include "platform/input/Utf16Text.h"

namespace kite {

void TextViewDelegate::textViewDidChange(TextEntryView& textView) {
    if (textView.hasMarkedText()) return;
    const auto maxLength = static_cast<uint32_t>(InputBox::getMaxLength());
    if (Utf16Text::length(textView.getText()) > maxLength) {
        // setText does not notify, so this cannot recurse.
        textView.setText(Utf16Text::cutAt(textView.getText(), maxLength));
    }
    InputBox::sendEvent("input", textView.getText());
}

}  // namespace kite
