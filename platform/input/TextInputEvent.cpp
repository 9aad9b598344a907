/*
 * Turns a named step into a call on InputBox. For the keyboard steps, play builds the begin and
 * end frames from the base frame and the keyboard height.
 */
#include "platform/input/TextInputEvent.h"

#include <map>

#include "platform/input/InputBox.h"

namespace kite {

// On an unknown name the output is left unchanged.
bool TextInputEvent::actionFromName(const std::string& name, Action* action) {
    static const std::map<std::string, Action> actions = {
        {"type", Action::Type},       {"compose", Action::Compose},         {"commit", Action::Commit},
        {"delete", Action::Delete},   {"return", Action::Return},           {"confirm", Action::Confirm},
        {"keyboard-show", Action::KeyboardShow}, {"keyboard-hide", Action::KeyboardHide},
    };
    auto found = actions.find(name);
    if (found == actions.end()) return false;
    *action = found->second;
    return true;
}

void TextInputEvent::play() const {
    const host::Rect base = InputBox::getBaseFrame();
    const host::Size keyboardSize{base.size.width, keyboardHeight};
    // With a base height of 320 and a keyboard of 216, shown starts at y 104 and hidden at y 320.
    const host::Rect shown{host::Point{0, base.size.height - keyboardHeight}, keyboardSize};
    const host::Rect hidden{host::Point{0, base.size.height}, keyboardSize};
    switch (action) {
        case Action::Type: InputBox::typeText(text); break;
        case Action::Compose: InputBox::composeText(text); break;
        case Action::Commit: InputBox::commitText(); break;
        case Action::Delete: InputBox::deleteBackward(); break;
        case Action::Return: InputBox::pressReturn(); break;
        case Action::Confirm: InputBox::tapConfirmButton(); break;
        case Action::KeyboardShow: InputBox::keyboardWillShow({hidden, shown}); break;
        // Sliding moves y from 104 to 320, and the box stays; equal frames give a difference of 0,
        // which completes it.
        case Action::KeyboardHide: InputBox::keyboardWillHide({shown, keyboardSlidesDown ? hidden : shown}); break;
    }
}

}  // namespace kite
