#pragma once

#include "platform/input/TextEntryDelegate.h"

namespace kite {

// The single-line field's delegate: keeps the text within the maximum length, cutting
// whole composed characters, reports changes and completes the box on return.
class TextFieldDelegate : public TextEntryDelegate {
public:
    void textDidChange(TextEntryView& view) override { textFieldDidChange(view); }
    bool shouldReturn(TextEntryView& view) override { return textFieldShouldReturn(view); }

    void textFieldDidChange(TextEntryView& textField);
    bool textFieldShouldReturn(TextEntryView& textField);
};

}  // namespace kite
