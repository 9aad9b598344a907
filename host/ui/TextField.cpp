/*
 * Edits and draws one line of text. Typing, deleting and the clear button all go through
 * replace(), which asks the change rule before touching the text and then sends EditingChanged;
 * setText() does neither. The editing flag decides which side views and clear button show, so each
 * change of it lays the side views out again. textRect() reads the frames that layout left behind,
 * and both drawing and touches rely on it to agree on where the text ends.
 */
#include "host/ui/TextField.h"

#include <cairo.h>
#include <cmath>

#include "host/ui/Keyboard.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {

namespace {
// Secure entry shows one dot per character.
std::string dotsFor(const std::string& text) {
    std::string dots;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of
        // "aé" give two dots.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) dots += "\u2022";
    }
    return dots;
}

// The start of the last UTF-8 character.
size_t lastCharacterStart(const std::string& text) {
    // Steps back over continuation bytes to a lead byte: for the three bytes of "aé" it tries 2,
    // then stops at 1. Empty text gives 0.
    size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    return start;
}
}  // namespace

void TextField::describe(Attributes& attributes) const {
    attributes.emplace_back("text", _text);
    attributes.emplace_back("placeholder", _placeholder);
    attributes.emplace_back("secure", _secure);
    Control::describe(attributes);
}

void TextField::setText(const std::string& text) {
    _text = text;
    changed();
}

void TextField::setPlaceholder(const std::string& placeholder) {
    _placeholder = placeholder;
    changed();
}

void TextField::setPlaceholderColor(const Color& color) {
    _placeholderColor = color;
    changed();
}

void TextField::setSecureTextEntry(bool secure) {
    _secure = secure;
    changed();
}

void TextField::setFont(const Font& font) {
    _style.font = font;
    changed();
}

void TextField::setTextColor(const Color& color) {
    _style.color = color;
    changed();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    _style.alignment = alignment;
    changed();
}

void TextField::setLeftView(std::shared_ptr<View> view, ViewMode mode) {
    // The old view must leave the tree before its pointer is replaced, or it would stay on screen.
    // A null view just removes the old one.
    if (_leftView) _leftView->removeFromSuperview();
    _leftView = std::move(view);
    _leftViewMode = mode;
    if (_leftView) addSubview(_leftView);
    layoutSubviews();
}

void TextField::setRightView(std::shared_ptr<View> view, ViewMode mode) {
    if (_rightView) _rightView->removeFromSuperview();
    _rightView = std::move(view);
    _rightViewMode = mode;
    if (_rightView) addSubview(_rightView);
    layoutSubviews();
}

void TextField::setClearButtonMode(ViewMode mode) {
    _clearButtonMode = mode;
    changed();
}

bool TextField::isShown(ViewMode mode) const {
    switch (mode) {
        case ViewMode::Never: return false;
        case ViewMode::WhileEditing: return _editing;
        case ViewMode::UnlessEditing: return !_editing;
        case ViewMode::Always: return true;
    }
    return false;
}

bool TextField::isClearButtonShown() const { return !_text.empty() && isShown(_clearButtonMode); }

bool TextField::becomeFirstResponder() {
    // A repeated call succeeds without a second EditingDidBegin or another show of the keyboard.
    if (_editing) return true;
    if (getWindow() == nullptr || !isEnabled()) return false;
    // One field edits at a time.
    getWindow()->endEditing(true);
    // Set only after endEditing(), so a resign reaching this field from there finds it not editing
    // and returns at once.
    _editing = true;
    changed();
    layoutSubviews();
    sendActions(Event::EditingDidBegin);
    Keyboard::getShared().show();
    return true;
}

bool TextField::resignFirstResponder() {
    if (!_editing) return true;
    // Cleared before the actions go out, so a handler that resigns again gets an early return and
    // not a second EditingDidEnd.
    _editing = false;
    changed();
    layoutSubviews();
    sendActions(Event::EditingDidEnd);
    Keyboard::getShared().hide();
    return true;
}

void TextField::didMoveToWindow() {
    // A field that leaves its window while editing has to end the edit here, or the keyboard would
    // not be told to hide.
    if (getWindow() == nullptr && _editing) resignFirstResponder();
}

// The range is in bytes and the rule sees the text as it was before the change. Typing "d" after
// "abc" asks for (3, 0, "d"), deleting the end of "aé" for (1, 2, ""), and clearing "abc" for (0,
// 3, ""). A refusal leaves the text alone and sends nothing.
bool TextField::replace(size_t start, size_t length, const std::string& replacement) {
    if (_changeRule && !_changeRule(*this, start, length, replacement)) return false;
    _text.replace(start, length, replacement);
    changed();
    sendActions(Event::EditingChanged);
    return true;
}

bool TextField::insertText(const std::string& text) {
    if (!_editing) becomeFirstResponder();
    return replace(_text.size(), 0, text);
}

bool TextField::deleteBackward() {
    // With nothing to delete the rule is not asked, and false means the same as a refusal: the
    // text did not change.
    if (_text.empty()) return false;
    const size_t start = lastCharacterStart(_text);
    return replace(start, _text.size() - start, "");
}

bool TextField::clear() {
    if (_text.empty()) return false;
    return replace(0, _text.size(), "");
}

void TextField::returnKey() {
    if (_returnRule) _returnRule(*this);
}

// In a field 200 wide, with a left view ending at 30, a right view starting at 180 and the clear
// button shown, the text runs from 30 to 155. The width stops at 0 when the side parts meet.
Rect TextField::textRect() const {
    const Rect bounds = getBounds();
    double left = 0.0;
    double right = bounds.size.width;
    if (_leftView && isShown(_leftViewMode)) left = _leftView->getFrame().maxX();
    if (_rightView && isShown(_rightViewMode)) right = _rightView->getFrame().origin.x;
    if (isClearButtonShown()) right -= kClearButtonSize + 6.0;
    return Rect{Point{left, 0.0}, Size{std::max(0.0, right - left), bounds.size.height}};
}

void TextField::layoutSubviews() {
    const Rect bounds = getBounds();
    if (_leftView) {
        const Size size = _leftView->getFrame().size;
        _leftView->setFrame(Rect{Point{0.0, (bounds.size.height - size.height) / 2.0}, size});
        // Hidden rather than removed, so a view shown only while editing can come back without
        // being added again.
        _leftView->setHidden(!isShown(_leftViewMode));
    }
    if (_rightView) {
        const Size size = _rightView->getFrame().size;
        _rightView->setFrame(
            Rect{Point{bounds.size.width - size.width, (bounds.size.height - size.height) / 2.0}, size});
        _rightView->setHidden(!isShown(_rightViewMode));
    }
}

void TextField::touchesEnded(const TouchSet& touches) {
    Control::touchesEnded(touches);
    if (touches.empty()) return;
    const Point point = convertFromWindow(touches.front()->locationInView());
    const Rect text = textRect();
    // The whole strip right of the text counts as the button, not just its circle, and a tap there
    // does not start editing.
    if (isClearButtonShown() && point.x >= text.maxX()) {
        clear();
        return;
    }
    becomeFirstResponder();
}

void TextField::drawContent(cairo_t* context) const {
    const Rect rect = textRect();
    TextLayout::Style style = _style;
    std::string shown = _secure ? dotsFor(_text) : _text;
    // Chosen after the dots are made, so the placeholder stays readable in a secure field.
    if (shown.empty()) {
        shown = _placeholder;
        style.color = _placeholderColor;
    }
    const Size used = TextLayout::measure(shown, style);
    // Centres the line: 20 high text in a 30 high field starts at 5. Taller text starts at 0 and
    // is clipped at the bottom.
    const double top = std::max(0.0, (rect.size.height - used.height) / 2.0);
    TextLayout::draw(context, AttributedString(shown), style,
                     Rect{Point{rect.origin.x, top}, Size{rect.size.width, rect.size.height - top}});
    if (isClearButtonShown()) {
        // The button takes its 19 points plus 3 on each side, the 25 that textRect() set aside.
        // With text ending at 155 the centre is at 167.5; the two places must change together.
        const double cx = rect.maxX() + 3.0 + kClearButtonSize / 2.0;
        const double cy = getBounds().size.height / 2.0;
        cairo_save(context);
        cairo_set_source_rgba(context, 0.7, 0.7, 0.7, 1.0);
        cairo_arc(context, cx, cy, kClearButtonSize / 2.0, 0.0, 2.0 * M_PI);
        cairo_fill(context);
        cairo_restore(context);
    }
}

}  // namespace host
}  // namespace kite
