#pragma once

#include <memory>
#include <string>

#include "host/app/HostTimers.h"
#include "host/ui/Button.h"
#include "publisher-sdk/widget/QLCodeButtonDelegate.h"

namespace kite {
namespace sdk {

// The SMS-code button: a tap the delegate agrees to starts a count-down of 60 seconds,
// shown as "%ds"; while it counts the button takes no touches and wears the count colours.
class QLCodeButton : public host::Button {
public:
    static constexpr int kCountDownSeconds = 60;

    // The custom type, through initWithFrame.
    static std::shared_ptr<QLCodeButton> buttonWithType(int type);
    explicit QLCodeButton(host::Rect frame = host::Rect{});
    ~QLCodeButton() override;
    std::string getClassName() const override { return "QLCodeButton"; }

    void setQlDelegate(std::weak_ptr<QLCodeButtonDelegate> delegate) { _qlDelegate = std::move(delegate); }
    const std::string& getBtnTitle() const { return _btnTitle; }
    void setBtnTitle(const std::string& title);
    void setTitleFont(const host::Font& font);
    void setNormalTitleColor(const host::Color& color);
    void setNormalBackColor(const host::Color& color);
    void setCountTitleColor(const host::Color& color) { _countTitleColor = color; }
    void setCountBackColor(const host::Color& color) { _countBackColor = color; }
    bool isCounting() const { return _codeTimer != 0; }

    void startDownCount(int seconds);
    // Stops the count-down without restoring title and colours.
    void timerInvalidate();

private:
    void tapped();
    void tick();
    void restore();

    std::weak_ptr<QLCodeButtonDelegate> _qlDelegate;
    std::string _btnTitle;
    host::Color _normalTitleColor = host::Color::white();
    host::Color _normalBackColor = host::Color::clear();
    host::Color _countTitleColor = host::Color::white();
    host::Color _countBackColor = host::Color::clear();
    host::HostTimers::TimerId _codeTimer = 0;
    int _remaining = 0;
};

}  // namespace sdk
}  // namespace kite
