#pragma once

#include "platform/input/InputBox.h"

namespace kite {

// Observes the keyboard for the input box: keeps the box above a keyboard that shows,
// and completes it when the keyboard goes away without sliding down.
class KeyboardEventHandler {
public:
    void keyboardWillShow(const InputBox::KeyboardFrames& frames);
    void keyboardWillHide(const InputBox::KeyboardFrames& frames);
};

}  // namespace kite
