#include "platform/input/TextFieldDelegate.h"

#include <cstdint>

#include "platform/input/InputBox.h"
#include "platform/input/TextEntryView.h"
#include "platform/input/Utf16Text.h"

namespace kite {

void TextFieldDelegate::textFieldDidChange(TextEntryView& textField) {
    if (textField.hasMarkedText()) return;
    // Without sign, so that a negative maximum means no limit.
    const auto maxLength = static_cast<uint32_t>(InputBox::getMaxLength());
    if (Utf16Text::length(textField.getText()) > maxLength) {
        // Cut at once, so that script never sees more than the maximum and a key typed
        // right after is not lost to a later cut.
        textField.setText(Utf16Text::cutBeforeSequenceAt(textField.getText(), maxLength));
    }
    InputBox::sendEvent("input", textField.getText());
}

bool TextFieldDelegate::textFieldShouldReturn(TextEntryView& textField) {
    InputBox::completeAndHide();
    return true;
}

}  // namespace kite
