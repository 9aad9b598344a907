/*
 * Shows wrapped text in a scroll view, where a tap starts editing if the view is editable and
 * otherwise follows a link. Changes to the text, font, insets or padding measure the content
 * again. Measuring, link lookup and drawing all take their width from wrapStyle(), so a link is
 * found on the line where it was drawn.
 */
#include "host/ui/TextView.h"

#include "host/ui/Keyboard.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {

TextView::TextView(Rect frame) : ScrollView(frame) {}

void TextView::describe(Attributes& attributes) const { attributes.emplace_back("text", getText()); }

void TextView::setText(const std::string& text) { setAttributedText(AttributedString(text)); }

void TextView::setAttributedText(AttributedString text) {
    _text = std::move(text);
    updateContentSize();
}

void TextView::setFont(const Font& font) {
    _style.font = font;
    updateContentSize();
}

void TextView::setTextColor(const Color& color) {
    // Colour does not affect the measured size, so the content size is left as it is.
    _style.color = color;
    changed();
}

void TextView::setTextAlignment(TextAlignment alignment) {
    _style.alignment = alignment;
    changed();
}

void TextView::setTextContainerInset(const EdgeInsets& inset) {
    _inset = inset;
    updateContentSize();
}

void TextView::setLineFragmentPadding(double padding) {
    _padding = padding;
    updateContentSize();
}

TextLayout::Style TextView::wrapStyle() const {
    TextLayout::Style style = _style;
    // A frame 320 wide with side insets of 10 and padding of 5 wraps at 290. The floor of 1
    // matters because a width of 0 or less would turn wrapping off.
    style.wrapWidth = std::max(1.0, getFrame().size.width - _inset.left - _inset.right - 2.0 * _padding);
    return style;
}

void TextView::updateContentSize() {
    const Size text = TextLayout::measure(_text, wrapStyle());
    setContentSize(Size{getFrame().size.width, text.height + _inset.top + _inset.bottom});
}

// The frame's width may have changed, and with it the line breaks and the height.
void TextView::layoutSubviews() { updateContentSize(); }

std::string TextView::linkAt(Point point) const {
    const long offset =
        TextLayout::offsetAt(_text, wrapStyle(), Point{point.x - _inset.left - _padding, point.y - _inset.top});
    return offset < 0 ? std::string() : _text.linkAt(static_cast<size_t>(offset));
}

void TextView::setEditingHandlers(EditingHandler began, EditingHandler ended, EditingHandler changed) {
    _began = std::move(began);
    _ended = std::move(ended);
    _changed = std::move(changed);
}

bool TextView::becomeFirstResponder() {
    if (_editing) return true;
    if (getWindow() == nullptr || !_editable) return false;
    getWindow()->endEditing(true);
    _editing = true;
    if (_began) _began(*this);
    Keyboard::getShared().show();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!_editing) return true;
    // Cleared before the handler runs, so a resign from inside it returns at once.
    _editing = false;
    if (_ended) _ended(*this);
    Keyboard::getShared().hide();
    return true;
}

void TextView::didMoveToWindow() {
    if (getWindow() == nullptr && _editing) resignFirstResponder();
}

bool TextView::insertText(const std::string& text) {
    // Text is refused when editing cannot start, as in a view without a window.
    if (!_editing && !becomeFirstResponder()) return false;
    const std::string current = getText();
    if (_changeRule && !_changeRule(*this, current.size(), 0, text)) return false;
    setText(current + text);
    // Runs after setText(), so the handler sees the new text and content size.
    if (_changed) _changed(*this);
    return true;
}

void TextView::touchesEnded(const TouchSet& touches) {
    if (touches.empty()) return;
    if (_editable) {
        becomeFirstResponder();
        return;
    }
    const std::string link = linkAt(convertFromWindow(touches.front()->locationInView()));
    if (!link.empty() && _linkRule) _linkRule(*this, link);
}

void TextView::drawContent(cairo_t* context) const {
    const TextLayout::Style style = wrapStyle();
    // The rect is as tall as the content, not the frame, so draw() does not clip away lines
    // further down.
    TextLayout::draw(context, _text, style,
                     Rect{Point{_inset.left + _padding, _inset.top}, Size{style.wrapWidth, getContentSize().height}});
}

}  // namespace host
}  // namespace kite
