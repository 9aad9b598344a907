/*
 * Checks the SDK's small widgets on a simulated screen: the code button's countdown, the short
 * message, the blocking activity overlay and the backdrop that closes the keyboard. Taps go
 * through the window, so it also matters which view receives them; the game view beneath counts
 * the touches that get through. Time passes only through advance, which makes the countdown and
 * the hiding exact to the step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/ui/UiDriver.h"
#include "host/ui/ViewSelector.h"
#include "publisher-sdk/widget/QLCodeButton.h"
#include "publisher-sdk/widget/QLProgressHUDCategory.h"
#include "publisher-sdk/widget/QLTransluctView.h"
#include "host/ui/TextField.h"
#include "tests/publisher-sdk/view/SdkScreen.h"

namespace kite {
namespace sdk {
namespace {

// Its answer decides whether a tap starts the countdown, and asked shows how often the button put
// the question.
class CountingDelegate : public QLCodeButtonDelegate {
public:
    explicit CountingDelegate(bool answer) : answer(answer) {}
    bool QLCodeButtonClickAcition() override {
        ++asked;
        return answer;
    }
    bool answer;
    int asked = 0;
};

class QLWidgetsTest : public ::testing::Test {
protected:
    // The button is put into the window because the simulated taps must be able to reach it there.
    std::shared_ptr<QLCodeButton> addCodeButton(const std::shared_ptr<QLCodeButtonDelegate>& delegate) {
        auto button = QLCodeButton::buttonWithType(0);
        button->setFrame(host::Rect{{100, 100}, {90, 30}});
        button->setQlDelegate(delegate);
        button->setBtnTitle("获取验证码");
        button->setNormalBackColor(host::Color::fromRgb(208, 43, 44));
        button->setCountBackColor(host::Color::lightGray());
        screen.window->addSubview(button);
        return button;
    }
    void advance(double seconds) { host::HostTimers::getMain().advance(seconds); }

    SdkScreen screen;
};

TEST_F(QLWidgetsTest, TheCodeButtonCountsDownOnTheHostClockAndIgnoresTapsMeanwhile) {
    auto delegate = std::make_shared<CountingDelegate>(true);
    auto button = addCodeButton(delegate);
    host::UiDriver::tap(*button);
    EXPECT_EQ(button->getCurrentTitle(), "60s");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->getBackgroundColor(), host::Color::lightGray());
    advance(1.0);
    EXPECT_EQ(button->getCurrentTitle(), "59s");
    // Interaction is off during the countdown, so this tap never gets as far as the delegate and
    // asked stays at 1.
    host::UiDriver::tap(*button);
    EXPECT_EQ(delegate->asked, 1);
    // 60 seconds after the tap the title is 0s, and the button is restored one second later, at
    // 61.
    advance(59.0);
    EXPECT_EQ(button->getCurrentTitle(), "0s");
    advance(1.0);
    EXPECT_EQ(button->getCurrentTitle(), "获取验证码");
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->getBackgroundColor(), host::Color::fromRgb(208, 43, 44));
    EXPECT_FALSE(button->isCounting());
    // The countdown must leave no timer behind once it has ended by itself.
    EXPECT_EQ(host::HostTimers::getMain().getPendingCount(), 0u);
}

TEST_F(QLWidgetsTest, TheCodeButtonStaysNormalWhenTheDelegateSaysNoOrIsGone) {
    auto refusing = std::make_shared<CountingDelegate>(false);
    auto button = addCodeButton(refusing);
    host::UiDriver::tap(*button);
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(button->getCurrentTitle(), "获取验证码");
    auto gone = std::make_shared<CountingDelegate>(true);
    button->setQlDelegate(gone);
    // The button does not keep its delegate alive, so whoever sets one must hold on to it. With
    // the delegate gone, a tap counts as a refusal.
    gone.reset();
    host::UiDriver::tap(*button);
    EXPECT_FALSE(button->isCounting());
    // A count-down that stops without restoring keeps its last title.
    button->startDownCount(5);
    advance(2.0);
    button->timerInvalidate();
    advance(10.0);
    EXPECT_EQ(button->getCurrentTitle(), "3s");
}

TEST_F(QLWidgetsTest, AMessageLetsTapsThroughAndIsGoneAfterTwoSeconds) {
    QLProgressHUDCategory::showMessage("已发送");
    // The parsed selector is searched afresh on each call, so the same one serves before and after
    // the message disappears.
    auto message = host::ViewSelector::parse("QLProgressHUD UILabel[text=\"已发送\"]");
    EXPECT_NE(message->findIn(host::Window::getVisibleWindows()), nullptr);
    host::UiDriver::touchAt(host::Point{187, 333});
    EXPECT_EQ(screen.game->touches, 1);
    advance(1.9);
    EXPECT_NE(message->findIn(host::Window::getVisibleWindows()), nullptr);
    advance(0.1);
    EXPECT_EQ(message->findIn(host::Window::getVisibleWindows()), nullptr);
    advance(1.0);
    EXPECT_EQ(host::ViewSelector::parse("QLProgressHUD")->findIn({screen.window.get()}), nullptr);
    // Only the game view is left, so the overlay itself has gone from the window along with its
    // text.
    EXPECT_EQ(screen.window->getSubviews().size(), 1u);
}

TEST_F(QLWidgetsTest, AnActivityOverlayHoldsTouchesUntilHidden) {
    auto hud = QLProgressHUDCategory::showActivityMessage("加载中");
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->getMode(), QLProgressHUD::Mode::Indeterminate);
    // Unlike a message, the overlay has no time limit of its own: half a minute later it still
    // holds back the touch.
    advance(30.0);
    host::UiDriver::touchAt(host::Point{187, 333});
    EXPECT_EQ(screen.game->touches, 0);
    QLProgressHUDCategory::hideHUD();
    // Gives the overlay time to leave after the call to hide it; only then do touches reach the
    // game again.
    advance(1.0);
    EXPECT_EQ(hud->getSuperview(), nullptr);
    host::UiDriver::touchAt(host::Point{187, 333});
    EXPECT_EQ(screen.game->touches, 1);
}

TEST_F(QLWidgetsTest, ATouchOnTheBackdropClosesTheKeyboard) {
    auto backdrop = std::make_shared<QLTransluctView>();
    screen.window->addSubview(backdrop);
    auto field = std::make_shared<host::TextField>(host::Rect{{20, 20}, {200, 40}});
    backdrop->addSubview(field);
    host::UiDriver::type(*field, "138");
    EXPECT_TRUE(field->isFirstResponder());
    // This point lies outside the field, which ends at 220, 60, so the touch lands on the
    // backdrop.
    host::UiDriver::touchAt(host::Point{300, 500});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(backdrop->getBackgroundColor().alpha, 0.3);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
