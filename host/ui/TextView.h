#pragma once

#include <functional>
#include <string>

#include "host/ui/AttributedString.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TextLayout.h"

namespace kite {
namespace host {

// A scrolling block of text, read-only or editable; a tap on a run with a link asks the
// link rule what to do with it.
class TextView : public ScrollView {
public:
    using LinkRule = std::function<bool(TextView&, const std::string& link)>;
    // Whether replacing the byte range (start, length) of the text with the replacement is allowed.
    using ChangeRule = std::function<bool(TextView&, size_t start, size_t length, const std::string& replacement)>;
    using EditingHandler = std::function<void(TextView&)>;

    explicit TextView(Rect frame = Rect{});
    std::string getKind() const override { return "UITextView"; }
    void describe(Attributes& attributes) const override;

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
    bool isEditable() const { return _editable; }
    void setEditable(bool editable) { _editable = editable; }
    const EdgeInsets& getTextContainerInset() const { return _inset; }
    void setTextContainerInset(const EdgeInsets& inset);
    double getLineFragmentPadding() const { return _padding; }
    void setLineFragmentPadding(double padding);
    void setLinkRule(LinkRule rule) { _linkRule = std::move(rule); }
    void setChangeRule(ChangeRule rule) { _changeRule = std::move(rule); }
    // Told when editing begins and ends, and after every accepted change.
    void setEditingHandlers(EditingHandler began, EditingHandler ended, EditingHandler changed);

    // Editing raises the keyboard; one view edits at a time.
    bool becomeFirstResponder();
    bool isFirstResponder() const override { return _editing; }
    bool resignFirstResponder() override;
    // Typing or pasting at the end of the text, as one change; false when the rule refused it.
    bool insertText(const std::string& text);

    // The link under a point of the view (its bounds' coordinates), or empty.
    std::string linkAt(Point point) const;

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches) override;
    void drawContent(cairo_t* context) const override;

protected:
    void didMoveToWindow() override;

private:
    void updateContentSize();
    TextLayout::Style wrapStyle() const;

    AttributedString _text;
    TextLayout::Style _style{Font::systemFont(12.0), Color::black(), TextAlignment::Left, 0.0, 0};
    EdgeInsets _inset{8.0, 0.0, 8.0, 0.0};
    double _padding = 5.0;
    bool _editable = true;
    LinkRule _linkRule;
    ChangeRule _changeRule;
    EditingHandler _began;
    EditingHandler _ended;
    EditingHandler _changed;
    bool _editing = false;
};

}  // namespace host
}  // namespace kite
