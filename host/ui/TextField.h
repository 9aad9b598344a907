#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/Control.h"
#include "host/ui/TextLayout.h"

namespace kite {
namespace host {

// A one-line text input with a placeholder, secure entry, side views and a clear button.
// Typing goes through the change rule (the delegate's say on each replacement) and
// sends EditingChanged when the text changed.
class TextField : public Control {
public:
    enum class ViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };
    // Whether replacing the byte range (start, length) of the text with the replacement is allowed.
    using ChangeRule = std::function<bool(TextField&, size_t start, size_t length, const std::string& replacement)>;
    using ReturnRule = std::function<bool(TextField&)>;

    using Control::Control;
    std::string getKind() const override { return "UITextField"; }
    void describe(Attributes& attributes) const override;

    const std::string& getText() const { return _text; }
    void setText(const std::string& text);
    const std::string& getPlaceholder() const { return _placeholder; }
    void setPlaceholder(const std::string& placeholder);
    const Color& getPlaceholderColor() const { return _placeholderColor; }
    void setPlaceholderColor(const Color& color);
    bool isSecureTextEntry() const { return _secure; }
    void setSecureTextEntry(bool secure);
    const Font& getFont() const { return _style.font; }
    void setFont(const Font& font);
    const Color& getTextColor() const { return _style.color; }
    void setTextColor(const Color& color);
    void setTextAlignment(TextAlignment alignment);
    int getKeyboardType() const { return _keyboardType; }
    void setKeyboardType(int type) { _keyboardType = type; }

    void setLeftView(std::shared_ptr<View> view, ViewMode mode = ViewMode::Always);
    void setRightView(std::shared_ptr<View> view, ViewMode mode = ViewMode::Always);
    const std::shared_ptr<View>& getLeftView() const { return _leftView; }
    const std::shared_ptr<View>& getRightView() const { return _rightView; }
    ViewMode getClearButtonMode() const { return _clearButtonMode; }
    void setClearButtonMode(ViewMode mode);
    bool isClearButtonShown() const;

    void setChangeRule(ChangeRule rule) { _changeRule = std::move(rule); }
    void setReturnRule(ReturnRule rule) { _returnRule = std::move(rule); }

    bool becomeFirstResponder();
    bool isFirstResponder() const override { return _editing; }
    bool resignFirstResponder() override;

    // Typing at the end of the text, as the keyboard does; false when the rule refused it.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // The clear button's tap: empties the text when the rule allows it.
    bool clear();
    // The return key.
    void returnKey();

    void layoutSubviews() override;
    void touchesEnded(const TouchSet& touches) override;
    void drawContent(cairo_t* context) const override;

protected:
    void didMoveToWindow() override;

private:
    bool replace(size_t start, size_t length, const std::string& replacement);
    bool isShown(ViewMode mode) const;
    Rect textRect() const;
    static constexpr double kClearButtonSize = 19.0;

    std::string _text;
    std::string _placeholder;
    Color _placeholderColor{0.0, 0.0, 0.1, 0.22};
    bool _secure = false;
    bool _editing = false;
    int _keyboardType = 0;
    TextLayout::Style _style{Font::systemFont(17.0), Color::black(), TextAlignment::Left, 0.0, 1};
    std::shared_ptr<View> _leftView;
    std::shared_ptr<View> _rightView;
    ViewMode _leftViewMode = ViewMode::Never;
    ViewMode _rightViewMode = ViewMode::Never;
    ViewMode _clearButtonMode = ViewMode::Never;
    ChangeRule _changeRule;
    ReturnRule _returnRule;
};

}  // namespace host
}  // namespace kite
