#pragma once

#include "platform/input/TextEntryDelegate.h"

namespace kite {

// The multi-line view's delegate: keeps the text within the maximum length, cutting at
// the UTF-16 position (never inside a code point), and reports changes.
class TextViewDelegate : public TextEntryDelegate {
public:
    void textDidChange(TextEntryView& view) override { textViewDidChange(view); }

    void textViewDidChange(TextEntryView& textView);
};

}  // namespace kite
