/*
 * Holds committed text and a composition behind it. Each edit works out both new values and hands
 * them to replaceText, which asks the delegate, stores them and then notifies it; setText skips
 * the delegate, so a delegate can cut the text without being called again.
 */
#include "platform/input/TextEntryView.h"

#include "platform/input/TextEntryDelegate.h"
#include "platform/input/Utf16Text.h"

namespace kite {

TextEntryView::TextEntryView(Kind kind) : _kind(kind) {}

void TextEntryView::setText(const std::string& text) {
    _text = text;
    _markedText.clear();
}

void TextEntryView::replaceText(const std::string& committed, const std::string& marked) {
    // A refusal leaves both texts untouched.
    if (_delegate != nullptr && !_delegate->shouldChangeText(*this, marked.empty() ? committed : marked)) return;
    _text = committed;
    _markedText = marked;
    if (_delegate != nullptr) _delegate->textDidChange(*this);
}

void TextEntryView::insertText(const std::string& text) {
    if (text.empty()) return;
    replaceText(_text + _markedText + text, std::string());
}

void TextEntryView::setMarkedText(const std::string& text) {
    if (text.empty() && _markedText.empty()) return;
    replaceText(_text, text);
}

void TextEntryView::unmarkText() {
    if (_markedText.empty()) return;
    replaceText(_text + _markedText, std::string());
}

void TextEntryView::deleteBackward() {
    if (!_markedText.empty()) {
        // The last unit lies in the last composed character, so an "e" with a combining accent
        // goes in one step.
        replaceText(_text, Utf16Text::cutBeforeSequenceAt(_markedText, Utf16Text::length(_markedText) - 1));
        return;
    }
    if (_text.empty()) return;
    replaceText(Utf16Text::cutBeforeSequenceAt(_text, Utf16Text::length(_text) - 1), std::string());
}

void TextEntryView::pressReturn() {
    if (_kind == Kind::TextView) {
        insertText("\n");
        return;
    }
    // Committing first lets the delegate report the composed text before it handles return.
    unmarkText();
    if (_delegate != nullptr) _delegate->shouldReturn(*this);
}

}  // namespace kite
