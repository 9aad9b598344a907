/*
 * Drives the floating ball with simulated touches on a 375 x 667 screen and a clock that moves
 * only when a test advances it. A test gets its ball either from the shared manager, which places
 * it half hidden at the left edge, or directly with its own frame, menu entries and delegate.
 * Touches enter through the key window. The slide to an edge, which starts a second after the
 * finger lifts, is then followed by advancing the timers. The manager outlives a single test, so
 * it is destroyed after each one to keep its ball from being carried over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/app/Bundle.h"
#include "host/ui/UiDriver.h"
#include "host/ui/Window.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/view/QLViewTool.h"
#include "publisher-sdk/widget/QLFloatingBall.h"
#include "tests/publisher-sdk/view/SdkScreen.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace sdk {
namespace {

// Keeps what the ball reports; a lastIndex of -1 means that no menu button has been reported yet.
class CountingBallDelegate : public QLFloatingBallButtonDelegate {
public:
    void QLFloatingBallClicked() override { ++clicks; }
    void QLFloatingBallButtonClickedWithIndex(int index) override { lastIndex = index; }
    int clicks = 0;
    int lastIndex = -1;
};

class QLFloatingBallTest : public ::testing::Test {
protected:
    // Runs before the screen member is destroyed, so the manager goes while the window still
    // exists.
    void TearDown() override { QLUIManager::destroyInstance(); }

    std::shared_ptr<QLFloatingBall> shownBall() {
        QLUIManager::shareIns()->showFloatBall();
        return QLUIManager::shareIns()->floatBall();
    }
    // Builds a ball with three one-letter menu entries, past the manager. The caller holds the
    // returned pointer and sets a delegate if it needs one.
    static std::shared_ptr<QLFloatingBall> menuBall(const host::Rect& frame) {
        auto ball = QLFloatingBall::initWithNormalPicArr(std::vector<std::string>{"a", "b", "c"}, std::nullopt,
                                                         std::vector<std::string>{"a", "b", "c"}, frame);
        ball->show();
        return ball;
    }
    // Works in screen coordinates because touches are aimed at the screen. For the manager's ball
    // this gives x = -25 + 50 / 2 = 0, right on the left edge.
    static host::Point centreOf(const host::View& view) {
        const host::Rect frame = view.getScreenFrame();
        return host::Point{frame.origin.x + frame.size.width / 2.0, frame.origin.y + frame.size.height / 2.0};
    }
    // Sends a single phase of a touch, so that a test can check the ball or move the clock while
    // the finger is still down.
    static void deliver(host::Touch& touch, host::Touch::Phase phase) {
        touch.setPhase(phase);
        host::View::TouchSet touches{&touch};
        host::Window::getKeyWindow()->deliverTouches(phase, touches);
    }
    static void advance(double seconds) { host::HostTimers::getMain().advance(seconds); }

    SdkScreen screen;
};

TEST_F(QLFloatingBallTest, TheManagersBallIsHalfHiddenAtTheLeftAndTallerThanWide) {
    auto ball = shownBall();
    EXPECT_EQ(ball->getSuperview(), screen.window.get());
    EXPECT_EQ(screen.window->getSubviews().back().get(), ball.get());
    // Half of the 50 wide ball lies outside the screen. The 50 high image is centred in the 55
    // high ball, which gives its y of (55 - 50) / 2 = 2.5.
    EXPECT_EQ(ball->getFrame().origin.x, -25);
    EXPECT_EQ(ball->getFrame().origin.y, 50);
    EXPECT_EQ(ball->getFrame().size.width, 50);
    EXPECT_EQ(ball->getFrame().size.height, 55);
    EXPECT_EQ(ball->getIconIV().getFrame().origin.y, 2.5);
    EXPECT_EQ(ball->getIconIV().getFrame().size.width, 50);
    EXPECT_EQ(ball->getIconIV().getFrame().size.height, 50);
    EXPECT_FALSE(ball->hasMenu());
    // Showing a ball that is already shown must not stack a second one: a single hide takes it off
    // the window, and one more hide does nothing.
    QLUIManager::shareIns()->showFloatBall();
    QLUIManager::shareIns()->hideFloatBall();
    EXPECT_EQ(ball->getSuperview(), nullptr);
    QLUIManager::shareIns()->hideFloatBall();
}

TEST_F(QLFloatingBallTest, ADropSlidesToTheNearerEdgeASecondAfterTheFingerLifts) {
    struct Case {
        double dx;
        double settledX;
    };
    // From x = -25, a drag by 100 leaves the ball at 75, nearer the left edge, and a drag by 300
    // leaves it at 275, nearer the right one. Both settle half hidden, at -25 or 350.
    for (const Case& drop : {Case{100, -25}, Case{300, 375 - 25}}) {
        SCOPED_TRACE(drop.dx);
        auto ball = shownBall();
        host::UiDriver::touchAt(centreOf(*ball), host::Point{drop.dx, 120});
        const double dropped = -25 + drop.dx;
        EXPECT_EQ(ball->getFrame().origin.x, dropped);
        // Still inside the one second wait, so nothing may have moved. The next 0.6 seconds cover
        // the end of the wait and the slide itself.
        advance(0.9);
        EXPECT_EQ(ball->getFrame().origin.x, dropped);
        advance(0.6);
        EXPECT_EQ(ball->getFrame().origin.x, drop.settledX);
        // The slide changes x only: y stays at the dropped 50 + 120.
        EXPECT_EQ(ball->getFrame().origin.y, 170);
        EXPECT_EQ(ball->getFrame().size.width, 50);
        // The second case needs a new ball at the starting place, because its expected positions
        // are counted from x = -25.
        QLUIManager::destroyInstance();
    }
}

TEST_F(QLFloatingBallTest, OnlyATouchThatNeverMovesIsATap) {
    auto delegate = std::make_shared<CountingBallDelegate>();
    auto ball = QLFloatingBall::initWithNormalPicArr(std::nullopt, std::nullopt, std::nullopt,
                                                     host::Rect{{100, 100}, {50, 50}});
    ball->setFloatBallDelegate(delegate);
    ball->show();
    // One point of movement is enough to make this a drag: the ball follows to 101 and the
    // delegate hears nothing.
    host::UiDriver::touchAt(centreOf(*ball), host::Point{1, 0});
    EXPECT_EQ(delegate->clicks, 0);
    EXPECT_EQ(ball->getFrame().origin.x, 101);
    // Lets the slide caused by the drag run out, so that the pending slide found below can come
    // only from the tap.
    advance(2.0);
    host::UiDriver::tap(*ball);
    EXPECT_EQ(delegate->clicks, 1);
    // A tap also sends the ball to its side.
    EXPECT_TRUE(ball->isSlidePending());
    // The manager's own answer to a tap is nothing at all.
    auto managed = shownBall();
    host::UiDriver::tap(*managed);
    EXPECT_EQ(managed->getFrame().origin.x, -25);
}

TEST_F(QLFloatingBallTest, ATouchDuringThePendingSlideCancelsIt) {
    auto ball = shownBall();
    host::UiDriver::touchAt(centreOf(*ball), host::Point{100, 0});
    advance(0.5);
    // The game view fills the window, so a point in screen coordinates is the same point in that
    // view.
    host::Touch touch(7, screen.game.get(), centreOf(*ball));
    deliver(touch, host::Touch::Phase::Began);
    EXPECT_FALSE(ball->isSlidePending());
    // Far longer than the slide would have needed. The ball still rests at -25 + 100 = 75 because
    // the finger is down.
    advance(2.0);
    EXPECT_EQ(ball->getFrame().origin.x, 75);
    touch.setLocation(host::Point{touch.locationInView().x + 10, touch.locationInView().y});
    // Lifting the finger after a move starts a new wait of its own, after which the ball goes back
    // to the left edge.
    deliver(touch, host::Touch::Phase::Moved);
    deliver(touch, host::Touch::Phase::Ended);
    advance(1.5);
    EXPECT_EQ(ball->getFrame().origin.x, -25);
}

TEST_F(QLFloatingBallTest, AFixedBallStaysWhereItWasDropped) {
    auto ball = shownBall();
    ball->setIsFixed(true);
    host::UiDriver::touchAt(centreOf(*ball), host::Point{100, 40});
    // Well past the usual wait and slide, so a ball that is not fixed would be back at an edge by
    // now.
    advance(3.0);
    EXPECT_EQ(ball->getFrame().origin.x, 75);
    EXPECT_EQ(ball->getFrame().origin.y, 90);
}

TEST_F(QLFloatingBallTest, AMenuOfShortTitlesIsMeasuredWithTheNarrowestButtonWidth) {
    auto ball = menuBall(host::Rect{{-25, 50}, {50, 50}});
    // With n buttons the width is 20n for the buttons, 5(n + 1) for the gaps and 120 for the rest.
    // Three buttons give 60 + 20 + 120 = 200, none give 5 + 120 = 125.
    EXPECT_EQ(ball->getWidthChange(), 20 * 3 + 5 * 4 + 25 + 55 + 40);
    ASSERT_NE(ball->getButtonBK(), nullptr);
    EXPECT_EQ(ball->getButtonBK()->getFrame().size.width, 0);
    // Buttons are tagged from 100 in list order, so 102 is the third. Each one starts 25 after the
    // one before, its width of 20 plus a gap of 5.
    EXPECT_EQ(ball->getButtonBK()->viewWithTag(102)->getFrame().origin.x, 5 + 27.5 + 20 + 25 * 2);
    // An empty list still makes a menu bar, without buttons.
    auto bare = QLFloatingBall::initWithNormalPicArr(std::vector<std::string>{}, std::nullopt, std::nullopt,
                                                     host::Rect{{0, 0}, {50, 50}});
    EXPECT_TRUE(bare->hasMenu());
    EXPECT_EQ(bare->getWidthChange(), 5 + 25 + 55 + 40);
}

TEST_F(QLFloatingBallTest, OnTheRightHalfTheMenuUnfoldsLeftAndFoldingKeepsTheImageInPlace) {
    // The arrows are looked up under the bundle's resource path, so the test points that path at a
    // scratch folder with two small pictures. Only their names are compared, not what they show.
    const std::string folder = kite::testing::makeScratchFolder("kite-ball");
    const std::string previous = host::Bundle::getMain().getResourcePath();
    host::Bundle::getMain().setResourcePath(folder);
    std::filesystem::create_directories(folder + "/QuillaneBaseSor.bundle");
    for (const char* arrow : {"QL_FloatLeftArrow", "QL_FloatRightArrow"}) {
        QLViewTool::imageWithColor(host::Color::black(), host::Rect{{0, 0}, {4, 4}}, 0)
            ->writePng(folder + "/QuillaneBaseSor.bundle/" + arrow + ".png");
    }
    auto delegate = std::make_shared<CountingBallDelegate>();
    auto ball = menuBall(host::Rect{{300, 200}, {50, 50}});
    ball->setFloatBallDelegate(delegate);
    const double W = ball->getWidthChange();
    host::UiDriver::tap(ball->getIconIV());
    EXPECT_TRUE(ball->getIsOpen());
    // With W = 200 the bar starts at 300 - 200 + 50 = 150 and its right edge stays at 350. The
    // image sits at 150 inside the bar, so on the screen it is still at 300.
    EXPECT_EQ(ball->getFrame().origin.x, 300 - W + 50);
    EXPECT_EQ(ball->getFrame().size.width, W);
    EXPECT_EQ(ball->getIconIV().getFrame().origin.x, W - 50);
    EXPECT_EQ(ball->getHideBtn()->getCurrentImage()->getName(), "QuillaneBaseSor.bundle/QL_FloatRightArrow");
    advance(0.5);
    EXPECT_EQ(ball->getDir(), 1);
    host::UiDriver::tap(*ball->getButtonBK()->viewWithTag(101));
    EXPECT_EQ(delegate->lastIndex, 1);
    EXPECT_TRUE(ball->getIsOpen());
    // Dragging the open bar never starts a slide.
    host::UiDriver::touchAt(centreOf(ball->getIconIV()), host::Point{0, 10});
    EXPECT_FALSE(ball->isSlidePending());
    host::UiDriver::tap(*ball->getHideBtn());
    EXPECT_FALSE(ball->getIsOpen());
    // Folding gives back the image's place on the screen, 150 + 150 = 300, and keeps the 10 points
    // the bar was dragged down.
    EXPECT_EQ(ball->getFrame().origin.x, 300);
    EXPECT_EQ(ball->getFrame().origin.y, 210);
    EXPECT_EQ(ball->getIconIV().getFrame().origin.x, 0);
    // Folding a folded ball leaves it where it is.
    ball->setIsOpen(false);
    EXPECT_EQ(ball->getFrame().origin.x, 300);
    // Folding starts the wait that was held back while the bar was open: half a second later the
    // slide is pending, and after another second the ball is at 375 - 25 = 350.
    advance(0.5);
    EXPECT_TRUE(ball->isSlidePending());
    advance(1.0);
    EXPECT_EQ(ball->getFrame().origin.x, 350);
    // Far past the right edge, the bar stops a quarter of the ball off the screen.
    ball->setFrame(host::Rect{{370, 200}, {50, 55}});
    ball->setIsOpen(true);
    // Keeping the right edge in place would put the bar at 370 - 200 + 50 = 220. It is held at
    // 187.5 instead, which leaves 50 / 4 = 12.5 points beyond the edge.
    EXPECT_EQ(ball->getFrame().origin.x, 375 - W + 12.5);
    // On the left half it unfolds to the right with the left arrow.
    auto left = menuBall(host::Rect{{-25, 50}, {50, 50}});
    left->setIsOpen(true);
    // Opening pulls the half hidden ball inwards until only a quarter of its width, 12.5 points,
    // is off the screen.
    EXPECT_EQ(left->getFrame().origin.x, -12.5);
    EXPECT_EQ(left->getHideBtn()->getCurrentImage()->getName(), "QuillaneBaseSor.bundle/QL_FloatLeftArrow");
    // The resource path is shared by the whole process, so it is put back before the folder it
    // points to is deleted.
    host::Bundle::getMain().setResourcePath(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
