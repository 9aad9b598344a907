/*
 * Keeps attributed text and one style, and turns them into a size or a drawing through TextLayout.
 * The setters store a value and call changed(); measuring and drawing both start from layoutStyle,
 * which puts the line limit and wrap width into a copy of the style.
 */
#include "host/ui/Label.h"

namespace kite {
namespace host {

void Label::describe(Attributes& attributes) const { attributes.emplace_back("text", getText()); }

void Label::setText(const std::string& text) { setAttributedText(AttributedString(text)); }

void Label::setAttributedText(AttributedString text) {
    _text = std::move(text);
    changed();
}

void Label::setFont(const Font& font) {
    _style.font = font;
    changed();
}

void Label::setTextColor(const Color& color) {
    _style.color = color;
    changed();
}

void Label::setTextAlignment(TextAlignment alignment) {
    _style.alignment = alignment;
    changed();
}

void Label::setNumberOfLines(int lines) {
    _numberOfLines = lines;
    changed();
}

// A single-line label gets wrap width 0 whatever width is offered, so sizeThatFits and
// getIntrinsicContentSize agree for it.
TextLayout::Style Label::layoutStyle(double width) const {
    TextLayout::Style style = _style;
    style.maxLines = _numberOfLines;
    style.wrapWidth = _numberOfLines == 1 ? 0.0 : width;
    return style;
}

Size Label::getIntrinsicContentSize() const { return TextLayout::measure(_text, layoutStyle(0.0)); }

Size Label::sizeThatFits(Size size) const { return TextLayout::measure(_text, layoutStyle(size.width)); }

void Label::drawContent(cairo_t* context) const {
    const Rect bounds = getBounds();
    TextLayout::Style style = layoutStyle(bounds.size.width);
    // layoutStyle leaves 0 here for a single line; drawing uses the label's real width instead.
    style.wrapWidth = bounds.size.width;
    // Text sits in the middle of the label's height, as the platform draws it.
    const Size used = TextLayout::measure(_text, style);
    // Height 44 with 20 used gives top 12; text taller than the label starts at 0, not above it.
    const double top = std::max(0.0, (bounds.size.height - used.height) / 2.0);
    TextLayout::draw(context, _text, style, Rect{Point{0.0, top}, Size{bounds.size.width, bounds.size.height - top}});
}

}  // namespace host
}  // namespace kite
