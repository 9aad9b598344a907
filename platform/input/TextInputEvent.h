#pragma once

#include <string>

namespace kite {

// One scripted text-input step for the input box, as the player's event file gives it:
// typing, an input method's composition and its commit, backspace, the return key, the
// confirm button, or the keyboard showing (with its height) or hiding.
class TextInputEvent {
public:
    enum class Action { Type, Compose, Commit, Delete, Return, Confirm, KeyboardShow, KeyboardHide };

    static constexpr double kDefaultKeyboardHeight = 216;

    // False for a name that is no action.
    static bool actionFromName(const std::string& name, Action* action);
    // Whether the action carries a text.
    static bool takesText(Action action) { return action == Action::Type || action == Action::Compose; }

    Action action = Action::Type;
    std::string text;
    double keyboardHeight = kDefaultKeyboardHeight;
    // A hiding keyboard normally slides down out of sight, which leaves the box open;
    // one that does not (a floating keyboard going away) completes it.
    bool keyboardSlidesDown = true;

    void play() const;
};

}  // namespace kite
