/*
 * Drives the login widgets on a simulated phone and checks where they end up: the card against the
 * keyboard, the agreement box and the page it opens, the account history list and the welcome
 * banner. Tests play an animation out with advance before they read a frame. The device, the
 * screen, the keyboard and QLSdkConfig are shared by the whole process, so what a test changes
 * must be put back. Expected positions are worked out for a screen 375 wide and 667 high, except
 * in the landscape test.
 */
#include <gtest/gtest.h>

#include "host/device/HostDevice.h"
#include "host/app/RunLoop.h"
#include "host/ui/Keyboard.h"
#include "host/ui/ViewTreeDump.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/flow/QLBannerView.h"
#include "publisher-sdk/flow/QLBaseView.h"
#include "publisher-sdk/flow/QLCompositeView.h"
#include "publisher-sdk/flow/QLLoginView.h"
#include "publisher-sdk/flow/QLProtocolView.h"
#include "publisher-sdk/flow/QLUserProtocolView.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/flow/LoginFlowFixture.h"

namespace kite {
namespace sdk {
namespace {

class QLLoginWidgetsTest : public LoginFlowTest {
protected:
    // The insets, the orientation and the keyboard outlive a test, so they are put back before the
    // base class takes its part down. A test may leave the keyboard shown or hidden, hence the
    // question.
    void TearDown() override {
        host::HostDevice::getInstance().setSafeAreaInsets(host::EdgeInsets{});
        host::HostDevice::getInstance().setStatusBarOrientation(host::HostDevice::kOrientationPortrait);
        if (host::Keyboard::getShared().isShown()) host::Keyboard::getShared().hide();
        LoginFlowTest::TearDown();
    }

    // A card with a field at the height given, editing it with the keyboard up.
    std::shared_ptr<QLBaseView> cardEditingFieldAt(double fieldY, std::optional<host::Point> start) {
        auto card = start ? std::make_shared<QLBaseView>(*start) : std::make_shared<QLBaseView>();
        auto field = QLBaseView::makeField(host::Rect{{22, fieldY}, {268, 40}}, "");
        card->getContentView().addSubview(field);
        screen->window->addSubview(card);
        // The card rises for the field it was told of, so this comes before the keyboard is shown;
        // without it the card would stay where it is.
        card->setTempTF(field.get());
        host::Keyboard::getShared().show();
        advance(1.0);
        return card;
    }
};

TEST_F(QLLoginWidgetsTest, TheCardRisesByTheOverlapAndReturnsToItsStart) {
    struct Case {
        double fieldY;
        std::optional<host::Point> start;
        // The rise is the overlap and no more. The default card's field ends at 191 + 240 + 40 =
        // 471, so it rises by 20; with the card at 300 it ends at 580, so by 129. The field at 10
        // ends at 241, well above 451, and gives 0 rather than a negative rise that would push the
        // card down.
        double expectedRise;
    };
    // Screen 667 high, keyboard 216: its top at 451.
    const Case cases[] = {
        {10, std::nullopt, 0},                  // above the keyboard: no lift
        {240, std::nullopt, 191 + 240 + 40 - 451},
        {240, host::Point{20, 300}, 300 + 240 + 40 - 451},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fieldY);
        auto card = cardEditingFieldAt(c.fieldY, c.start);
        // The default card of 312 by 285 is centred: (375 - 312) / 2 = 31.5 across and (667 - 285)
        // / 2 = 191 down.
        const host::Rect resting = c.start ? host::Rect{*c.start, {312, 285}} : host::Rect{{31.5, 191}, {312, 285}};
        EXPECT_DOUBLE_EQ(card->getContentView().getFrame().origin.y, resting.origin.y - c.expectedRise);
        host::Keyboard::getShared().hide();
        advance(1.0);
        expectFrame(card->getContentView().getFrame(), resting);
        card->removeFromSuperview();
    }
}

TEST_F(QLLoginWidgetsTest, WithoutAFieldBeingEditedTheKeyboardLeavesTheCard) {
    auto card = std::make_shared<QLBaseView>();
    screen->window->addSubview(card);
    const host::Rect before = card->getContentView().getFrame();
    host::Keyboard::getShared().show();
    advance(1.0);
    expectFrame(card->getContentView().getFrame(), before);
}

TEST_F(QLLoginWidgetsTest, TheCornerLogoShowsOnlyOnTheProductionServer) {
    // The fixture's server is the production host's name.
    EXPECT_NE(std::make_shared<QLBaseView>()->getLogo(), nullptr);
    // A new card is built after the change, so the check holds whether the logo is chosen when the
    // card is made or when it is asked for.
    QLSdkConfig::instance().urlDomain = "https://staging.example.test/";
    EXPECT_EQ(std::make_shared<QLBaseView>()->getLogo(), nullptr);
}

class TickListener : public QLProtocolViewDelegate {
public:
    void QLProtocolViewSelectStatusChanged(bool ticked) override { told.push_back(ticked); }
    std::vector<bool> told;
};

std::shared_ptr<QLProtocolView> agreementBox() {
    return std::make_shared<QLProtocolView>(
        host::Rect{{0, 156}, {312, 40}}, "我已阅读并同意用户协议和隐私要求", host::Color::black(),
        std::vector<std::string>{"用户协议", "隐私要求"},
        std::vector<std::string>{"https://sdk.kite.test/terms.html", "https://sdk.kite.test/privacy.html"},
        host::Color::fromRgb(208, 43, 44), host::Font::systemFont(11.0), host::Rect{{0, 0}, {40, 40}});
}

TEST_F(QLLoginWidgetsTest, ANameOpensItsPageAndTheWordsBeforeItToggleTheBox) {
    auto box = agreementBox();
    auto listener = std::make_shared<TickListener>();
    box->setAgrDelegate(listener);
    box->setPageSize(host::Size{300, 200});
    screen->window->addSubview(box);
    EXPECT_FALSE(box->isArgreed());
    // False tells the text view not to follow the link itself, as the box has already put the page
    // on the screen. Opening a page leaves the tick alone.
    EXPECT_FALSE(box->shouldInteractWithURL("https://sdk.kite.test/terms.html"));
    auto* page = dynamic_cast<QLUserProtocolView*>(find("QLUserProtocolView"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(box->isArgreed());
    // In portrait the page covers the whole screen and the 300 by 200 set above plays no part; the
    // landscape test below shows such a size in use.
    expectFrame(page->getProtocolWeb().getFrame(), host::Screen::getMain().getBounds());
    expectFrame(page->getBackButton().getFrame(), host::Rect{{10, 20}, {44, 44}});
    host::UiDriver::tap(page->getBackButton());
    EXPECT_EQ(find("QLUserProtocolView"), nullptr);

    // The words before the names are a link too, to a marker that is no page: it flips the tick
    // and tells the delegate once.
    EXPECT_FALSE(box->shouldInteractWithURL(QLProtocolView::kMarkerAddress));
    EXPECT_TRUE(box->isArgreed());
    EXPECT_EQ(listener->told, (std::vector<bool>{true}));
    // The sentence's leading words carry the marker, the names their pages.
    const auto& runs = box->getTextView().getAttributedText().getRuns();
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "我已阅读并同意");
    EXPECT_EQ(runs[0].link, QLProtocolView::kMarkerAddress);
    EXPECT_EQ(runs[1].link, "https://sdk.kite.test/terms.html");
}

// The sentence wraps in a narrow box: a frame lower than the text grows to the text's
// height, a higher one keeps its height and centres the text.
TEST_F(QLLoginWidgetsTest, TheBoxGrowsToItsTextOrCentresIt) {
    const std::string sentence = "我已阅读并同意用户协议和隐私要求,并同意按本协议处理个人信息";
    const host::Font font = host::Font::systemFont(11.0);
    const host::Rect box{{0, 0}, {40, 40}};
    // The tick box takes 40 of the frame's 160, so the text has at most 120 to wrap in; a shorter
    // sentence would keep its own width.
    const double textWidth = std::min(QLStringUtils::widthForStringWithFontSize(sentence, font, 11.0f), 160.0 - 40.0);
    const double textHeight = QLStringUtils::heightForStringWithFontSize(sentence, font, static_cast<float>(textWidth));
    ASSERT_GT(textHeight, 20.0) << "the sentence should wrap to more than one line";
    // At 10 the view grows to textHeight and the insets are 0; at textHeight + 30 it keeps its
    // height and the spare 30 is split into 15 above and 15 below.
    for (const double height : {10.0, textHeight + 30.0}) {
        SCOPED_TRACE(height);
        auto made = std::make_shared<QLProtocolView>(
            host::Rect{{0, 100}, {160, height}}, sentence, host::Color::black(), std::vector<std::string>{"用户协议"},
            std::vector<std::string>{"https://sdk.kite.test/terms.html"}, host::Color::fromRgb(208, 43, 44), font, box);
        QLProtocolView& view = *made;
        const double shown = std::max(height, textHeight);
        EXPECT_DOUBLE_EQ(view.getFrame().size.height, shown);
        EXPECT_DOUBLE_EQ(view.getTextView().getFrame().size.height, shown);
        EXPECT_DOUBLE_EQ(view.getTextView().getTextContainerInset().top, (shown - textHeight) / 2);
        EXPECT_DOUBLE_EQ(view.getTextView().getTextContainerInset().bottom, (shown - textHeight) / 2);
    }
}

// The card's agreement names open the pages of the game's server in the web engine: the
// page shown is in the view tree with its address.
TEST_F(QLLoginWidgetsTest, TheAgreementPageShowsItsAddressInTheViewTree) {
    // A plain HTTP server of the fixture's: the web engine trusts only the system's anchors.
    QLSdkConfig::instance().urlDomain = "http://127.0.0.1:" + std::to_string(fixture->port("control")) + "/";
    manager()->showOtherLoginView();
    const std::string terms = QLSdkConfig::instance().getUserPolicy();
    manager()->loginView()->getApv().shouldInteractWithURL(terms);
    const std::string address = R"("url":")" + terms + R"(")";
    std::string tree;
    EXPECT_TRUE(pump().until([&] {
        host::RunLoop::getMain().drainQueue();
        tree = host::ViewTreeDump::toJson(host::Window::getVisibleWindows());
        return tree.find(address) != std::string::npos;
    })) << tree;
    EXPECT_NE(find("QLUserProtocolView WKWebView"), nullptr);
}

TEST_F(QLLoginWidgetsTest, InLandscapeThePageIsItsSizeCentred) {
    host::HostDevice::getInstance().setStatusBarOrientation(host::HostDevice::kOrientationLandscapeRight);
    host::Screen::getMain().setSize(host::Size{667, 375});
    auto page = QLUserProtocolView::initWithUrl("https://sdk.kite.test/terms.html", host::Size{400, 300});
    // Centred: (667 - 400) / 2 = 133.5 and (375 - 300) / 2 = 37.5. The back button stands outside
    // the page, 60 to the left of its edge: 133.5 - 60 = 73.5.
    expectFrame(page->getProtocolWeb().getFrame(), host::Rect{{133.5, 37.5}, {400, 300}});
    expectFrame(page->getBackButton().getFrame(), host::Rect{{73.5, 37.5}, {44, 44}});
    // TearDown in this class resets the orientation but not the screen size, so the portrait size
    // comes back here.
    host::Screen::getMain().setSize(host::Size{375, 667});
}

TEST_F(QLLoginWidgetsTest, TheHistoryDropDownShowsWithEntriesAndUnfoldsToFourRows) {
    auto composite = std::make_shared<QLCompositeView>(host::Rect{{22, 55}, {268, 40}});
    screen->window->addSubview(composite);
    composite->setHistoryArr({});
    EXPECT_FALSE(composite->getTf().isClearButtonShown());
    EXPECT_TRUE(find("QLCompositeView UIButton") == nullptr);
    composite->setHistoryArr({"1", "2", "3", "4", "5"});
    EXPECT_NE(find("QLCompositeView UIButton"), nullptr);
    composite->historyAction();
    advance(1.0);
    // Five entries are given, but the list stops at 120. The view's own frame grows with it: 40
    // for the field plus 120 for the list.
    EXPECT_DOUBLE_EQ(composite->getFrame().size.height, 160.0);
    EXPECT_DOUBLE_EQ(composite->historyTB().getFrame().size.height, 120.0);
    composite->setHistoryArr({});
    advance(1.0);
    EXPECT_DOUBLE_EQ(composite->historyTB().getFrame().size.height, 0.0);
}

TEST_F(QLLoginWidgetsTest, TheBannerSettlesBelowTheTopInsetAndGoesAfterThreeSeconds) {
    for (double inset : {0.0, 47.0}) {
        SCOPED_TRACE(inset);
        host::HostDevice::getInstance().setSafeAreaInsets(host::EdgeInsets{inset, 0, 0, 0});
        auto banner = std::make_shared<QLBannerView>();
        banner->show();
        advance(QLBannerView::kDropSeconds);
        // The banner keeps at least 10 from the top: an inset of 0 gives 10, one of 47 gives 47.
        EXPECT_DOUBLE_EQ(banner->getFrame().origin.y, inset > 10 ? inset : 10.0);
        EXPECT_DOUBLE_EQ(banner->getFrame().origin.x, 37.5);
        // The shown time is counted from the end of the drop, so the two waits follow one another;
        // the banner then takes itself off its superview.
        advance(QLBannerView::kShownSeconds);
        EXPECT_EQ(banner->getSuperview(), nullptr);
    }
}

}  // namespace
}  // namespace sdk
}  // namespace kite
