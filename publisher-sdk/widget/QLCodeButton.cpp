/*
 * Runs a count-down on a button once its delegate approves a tap. Starting it blocks touches,
 * applies the count colours and schedules a timer, whose ticks update the title until zero has
 * been shown and the normal look is restored. That look comes from the stored title and colours,
 * so they must be set through this class's own setters to survive a count.
 */
#include "publisher-sdk/widget/QLCodeButton.h"

namespace kite {
namespace sdk {

std::shared_ptr<QLCodeButton> QLCodeButton::buttonWithType(int) { return std::make_shared<QLCodeButton>(); }

QLCodeButton::QLCodeButton(host::Rect frame) : Button(frame) {
    getTitleLabel().setFont(host::Font::systemFont(13.0));
    addTarget(Event::TouchUpInside, [this](host::Control&) { tapped(); });
}

QLCodeButton::~QLCodeButton() { timerInvalidate(); }

void QLCodeButton::setBtnTitle(const std::string& title) {
    _btnTitle = title;
    setTitle(title);
}

void QLCodeButton::setTitleFont(const host::Font& font) { getTitleLabel().setFont(font); }

void QLCodeButton::setNormalTitleColor(const host::Color& color) {
    _normalTitleColor = color;
    setTitleColor(color);
}

void QLCodeButton::setNormalBackColor(const host::Color& color) {
    _normalBackColor = color;
    setBackgroundColor(color);
}

void QLCodeButton::tapped() {
    auto delegate = _qlDelegate.lock();
    // Without a living delegate a tap does nothing.
    if (delegate && delegate->QLCodeButtonClickAcition()) startDownCount(kCountDownSeconds);
}

void QLCodeButton::startDownCount(int seconds) {
    // Cancels a running count first, so a restart never leaves two timers ticking.
    timerInvalidate();
    setUserInteractionEnabled(false);
    setBackgroundColor(_countBackColor);
    setTitleColor(_countTitleColor);
    _remaining = seconds;
    setTitle(std::to_string(_remaining) + "s");
    // The count runs on the host clock; ticks reach the button on the main thread.
    std::weak_ptr<View> weakSelf = shared_from_this();
    // The timer holds the button weakly, which requires the button to be owned by a shared_ptr.
    _codeTimer = host::HostTimers::getMain().schedule(
        1.0,
        [weakSelf] {
            if (auto self = weakSelf.lock()) static_cast<QLCodeButton&>(*self).tick();
        },
        1.0);
}

void QLCodeButton::tick() {
    // Zero is shown for one tick before the button returns: a start with 2 shows "2s", "1s", "0s",
    // and the third tick restores it.
    if (_remaining > 0) {
        --_remaining;
        setTitle(std::to_string(_remaining) + "s");
        return;
    }
    timerInvalidate();
    restore();
}

void QLCodeButton::restore() {
    setUserInteractionEnabled(true);
    setBackgroundColor(_normalBackColor);
    setTitle(_btnTitle);
    setTitleColor(_normalTitleColor);
}

void QLCodeButton::timerInvalidate() {
    // An id of 0 means no timer, so calling this again does nothing.
    if (_codeTimer == 0) return;
    host::HostTimers::getMain().cancel(_codeTimer);
    _codeTimer = 0;
}

}  // namespace sdk
}  // namespace kite
