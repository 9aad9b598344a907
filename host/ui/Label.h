/*
 * Declares a text view that holds its content, style and line limit and leaves measuring and
 * drawing to TextLayout. The getters read the stored state directly, while the setters also call
 * changed() after storing.
 */
#pragma once

#include <string>

#include "host/ui/AttributedString.h"
#include "host/ui/TextLayout.h"
#include "host/ui/View.h"

namespace kite {
namespace host {

// A line or block of text, plain or attributed.
class Label : public View {
public:
    explicit Label(Rect frame = Rect{}) : View(frame) { setUserInteractionEnabled(false); }
    std::string getKind() const override { return "UILabel"; }
    void describe(Attributes& attributes) const override;

    // Returns a copy, unlike getAttributedText, whose reference shows later changes of the text.
    std::string getText() const { return _text.getString(); }
    void setText(const std::string& text);
    const AttributedString& getAttributedText() const { return _text; }
    void setAttributedText(AttributedString text);
    const Font& getFont() const { return _style.font; }
    void setFont(const Font& font);
    const Color& getTextColor() const { return _style.color; }
    void setTextColor(const Color& color);
    TextAlignment getTextAlignment() const { return _style.alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many as the text needs.
    int getNumberOfLines() const { return _numberOfLines; }
    void setNumberOfLines(int lines);

    Size getIntrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void drawContent(cairo_t* context) const override;

private:
    // The style to lay out with: _style plus the current line limit and a wrap width derived from
    // the given width.
    TextLayout::Style layoutStyle(double width) const;

    AttributedString _text;
    // The last two values are not what gets laid out: layoutStyle overwrites wrap width and line
    // limit on its copy, the limit from _numberOfLines.
    TextLayout::Style _style{Font::systemFont(17.0), Color::black(), TextAlignment::Left, 0.0, 1};
    int _numberOfLines = 1;
};

}  // namespace host
}  // namespace kite
