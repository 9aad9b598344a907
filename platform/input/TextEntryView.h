#pragma once

#include <string>

#include "host/ui/Geometry.h"

namespace kite {

class TextEntryDelegate;

// The headless stand-in of the platform's single-line text field and multi-line text
// view: the text being edited (with any uncommitted input-method text at its end), the
// look and keyboard settings the input box gives it, its confirm button, and whether it
// is on screen as first responder. Edits arrive from the player's event file or a
// window's keyboard and reach the delegate as the platform's callbacks would.
class TextEntryView {
public:
    enum class Kind { TextField, TextView };
    enum class ReturnKeyType { Default, Done, Next, Search, Go, Send };
    enum class KeyboardType { Default, EmailAddress, DecimalPad, Url };

    struct Button {
        host::Rect frame;
        host::Color backgroundColor;
        host::Color titleColor;
        std::string title;
    };

    explicit TextEntryView(Kind kind);

    Kind getKind() const { return _kind; }
    void setDelegate(TextEntryDelegate* delegate) { _delegate = delegate; }

    // The committed text followed by the marked text.
    std::string getText() const { return _text + _markedText; }
    // Replaces everything and ends any composition; like the platform, sends no change.
    void setText(const std::string& text);
    bool hasMarkedText() const { return !_markedText.empty(); }

    // Typing: committed text at the end, after any composition is committed.
    void insertText(const std::string& text);
    // An input method's uncommitted text, replacing the previous composition.
    void setMarkedText(const std::string& text);
    // The composition becomes committed text.
    void unmarkText();
    void deleteBackward();
    // The return key: the field asks its delegate, the view takes a line break.
    void pressReturn();

    const host::Rect& getFrame() const { return _frame; }
    void setFrame(const host::Rect& frame) { _frame = frame; }
    host::Color textColor;
    host::Color backgroundColor;
    bool hasLineBorder = false;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    KeyboardType keyboardType = KeyboardType::Default;
    bool secureTextEntry = false;
    Button confirmButton;

    bool isOnScreen() const { return _onScreen; }
    bool isFirstResponder() const { return _firstResponder; }
    void addToSuperview() { _onScreen = true; }
    void removeFromSuperview() { _onScreen = false; }
    void becomeFirstResponder() { _firstResponder = _onScreen; }
    void resignFirstResponder() { _firstResponder = false; }

private:
    void replaceText(const std::string& committed, const std::string& marked);

    Kind _kind;
    TextEntryDelegate* _delegate = nullptr;
    std::string _text;
    std::string _markedText;
    host::Rect _frame;
    bool _onScreen = false;
    bool _firstResponder = false;
};

}  // namespace kite
