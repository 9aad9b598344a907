/*
 * Drives the account centre through the view manager and checks its layout, entries, cards,
 * touches, keyboard moves and server-fed marks. A test sets QLUserInfo, the device or a scripted
 * answer, opens the centre, acts through taps or direct calls, and then looks views up by selector
 * among the visible windows. QLUserInfo, HostDevice and the manager are shared state, so tests
 * that need another layout or entry list close the centre and open it again after changing them.
 * Answers from the server arrive only while until() runs, and slides end only when advance() moves
 * the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/device/UrlOpener.h"
#include "host/ui/Keyboard.h"
#include "host/ui/ViewRenderer.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/flow/QLAccountCancelView.h"
#include "publisher-sdk/flow/QLAuthView.h"
#include "publisher-sdk/flow/QLBandPhoneView.h"
#include "publisher-sdk/flow/QLSetPwdView.h"
#include "publisher-sdk/usercenter/QLUserCenterNavigationView.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "tests/publisher-sdk/flow/AccountCardsFixture.h"
#include "tests/publisher-sdk/support/FrameText.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kCentrePath = "/sdk/user/center";

// The player here is a phone account with a number and a role ID. Tests that need a guest, an
// unbound player or a verified one change the QLUserInfo singleton after this set-up.
class QLUserCenterTest : public AccountCardsTest {
protected:
    void SetUp() override {
        AccountCardsTest::SetUp();
        QLUserInfo& user = QLUserInfo::instance();
        user.setPhoneNumber(std::string("13800138000"));
        user.setAccountType(QLUserInfo::kPhoneAccount);
        user.gameRoleReportID = "r1";
    }
    void TearDown() override {
        host::HostDevice& device = host::HostDevice::getInstance();
        // Orientation and insets live in the HostDevice singleton and outlive the test. Left in
        // landscape, they would shift the portrait numbers, such as 267 and 325, that other tests
        // expect.
        device.setStatusBarOrientation(host::HostDevice::kOrientationPortrait);
        device.setSafeAreaInsets(host::EdgeInsets{});
        AccountCardsTest::TearDown();
    }
    QLUserCenterNavigationView& open() {
        // With false the centre opens on its own page; true would open the feedback list at once.
        // The returned reference is good only as long as somebody owns the view, and the manager's
        // share goes on logout.
        manager()->showUserCenterInfoView(false);
        return *manager()->userNavView();
    }
    static bool tapEntry(const std::string& title) {
        return tap("QLUserCenterView UIButton[title=\"" + title + "\"]");
    }
    // Tags come in subview order, so comparing the vectors checks the order of the entries as well
    // as which ones exist.
    static std::vector<int> entryTags(QLUserCenterView& page) {
        std::vector<int> tags;
        for (const auto& entry : page.getEntryPanel().getSubviews()) tags.push_back(entry->getTag());
        return tags;
    }
};

// In portrait the panel is 400 high and sits at the bottom: 667 - 400 = 267. A bottom inset of 34
// makes it 434 high, so panel and card both rise by 34, to 233 and 291. In landscape the left
// inset of 44 widens the panel from 400 to 444 and the side bar from 67 to 111, which leaves 444 -
// 111 = 333 for the page.
TEST_F(QLUserCenterTest, TheFrameAndTheCardsFollowTheOrientationAndTheSafeArea) {
    struct Case {
        const char* name;
        host::Size screen;
        int orientation;
        host::EdgeInsets insets;
        const char* panel;
        double sideBar;
        const char* page;
        const char* card;
    };
    const Case cases[] = {
        {"portrait", {375, 667}, host::HostDevice::kOrientationPortrait, {}, "0,267,375,400", 67, "67,0,308,400",
         "31.5,325"},
        {"portrait, bottom inset 34", {375, 667}, host::HostDevice::kOrientationPortrait, {0, 0, 34, 0},
         "0,233,375,434", 67, "67,0,308,400", "31.5,291"},
        {"landscape, left inset 44", {667, 375}, host::HostDevice::kOrientationLandscapeLeft, {0, 44, 0, 0},
         "0,0,444,375", 111, "111,0,333,375", "88,45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Screen::getMain().setSize(c.screen);
        host::HostDevice::getInstance().setStatusBarOrientation(c.orientation);
        host::HostDevice::getInstance().setSafeAreaInsets(c.insets);
        // Closing comes after the new size, orientation and insets are set, so open() shows a
        // centre laid out for this case and not the one from the case before.
        manager()->closeAllView();
        QLUserCenterNavigationView& centre = open();
        EXPECT_EQ(frameText(centre.getMoveView().getFrame()), c.panel);
        EXPECT_EQ(centre.getSideBar().getFrame().size.width, c.sideBar);
        EXPECT_EQ(frameText(centre.getCenterView().getFrame()), c.page);

        centre.getCenterView().btnAction(QLUserCenterView::kCancelAccountTag);
        // The selector asks for a card inside the centre's own view, so a card put straight on the
        // window would not match.
        auto* card = dynamic_cast<QLAccountCancelView*>(find("QLUserCenterNavigationView QLAccountCancelView"));
        ASSERT_NE(card, nullptr);
        const host::Point at = card->getContentView().getFrame().origin;
        // Only the origin is compared: the size is set to zero, and the expected text gets
        // \",0,0\" to match the four numbers of frameText.
        EXPECT_EQ(frameText(host::Rect{at, {0, 0}}), std::string(c.card) + ",0,0");
        // The card's dialogs open where the card does.
        card->getApv().chioceUserProtocolAction();
        card->confirmAction();
        auto* dialog = dynamic_cast<QLDialogBox*>(find("QLDialogBox"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(frameText(host::Rect{dialog->getDialogView().getFrame().origin, {0, 0}}), std::string(c.card) + ",0,0");
        // The dialog is looked up by class alone, so one left on screen could be found in the next
        // case in place of the new one.
        dialog->removeFromSuperview();
    }
}

// The entry with tag 105 depends on the phone number. The number is cleared between two openings,
// so the second list comes from a centre opened without it.
TEST_F(QLUserCenterTest, SixEntriesWithAPhoneNumberFiveWithout) {
    EXPECT_EQ(entryTags(open().getCenterView()), (std::vector<int>{100, 101, 102, 103, 104, 105}));
    manager()->closeAllView();
    QLUserInfo::instance().setPhoneNumber(std::nullopt);
    EXPECT_EQ(entryTags(open().getCenterView()), (std::vector<int>{100, 101, 102, 103, 104}));
}

// The account type picks the name shown. The phone number is still set when the type changes to
// guest, yet the label must show the user ID g1. The ID label takes its text from
// gameRoleReportID.
TEST_F(QLUserCenterTest, TheLabelsNameTheAccountAndTheGuestsSetPasswordTapOnlyShowsItsMessage) {
    QLUserCenterView& page = open().getCenterView();
    EXPECT_EQ(page.getAccountNameLab().getText(), "账户:13800138000");
    EXPECT_EQ(page.getAccountIdLab().getText(), "用户ID:r1");
    manager()->closeAllView();

    QLUserInfo& user = QLUserInfo::instance();
    user.setAccountType(QLUserInfo::kGuestAccount);
    user.userID = "g1";
    QLUserCenterView& guest = open().getCenterView();
    EXPECT_EQ(guest.getAccountNameLab().getText(), "账户:g1");
    ASSERT_TRUE(tapEntry("设置密码"));
    EXPECT_TRUE(toastShows("当前为游客登录,暂不支持设置密码"));
    // The guest's tap must end at the message, with no password card behind it.
    EXPECT_EQ(find("QLSetPwdView"), nullptr);
}

TEST_F(QLUserCenterTest, APasswordCardClosedInsideTheCentreLeavesItOpen) {
    // An account that already has a password gets a card with a field for the old one, which is
    // why getPwdOldTF() must not be null below.
    QLUserInfo::instance().hasPwd = 1;
    QLUserCenterNavigationView& centre = open();
    ASSERT_TRUE(tapEntry("设置密码"));
    auto* card = dynamic_cast<QLSetPwdView*>(find("QLUserCenterNavigationView QLSetPwdView"));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->getPwdOldTF(), nullptr);
    host::UiDriver::tap(card->getCloseBtn());
    EXPECT_EQ(find("QLSetPwdView"), nullptr);
    // The card's close button takes away the card alone: the centre stays on screen and the
    // manager still holds it.
    EXPECT_NE(centre.getSuperview(), nullptr);
    EXPECT_TRUE(manager()->hasUserNavView());
}

// The phone number from SetUp makes the account count as bound, and idCardAuth decides whether it
// is verified. Both are read at the tap, so changing QLUserInfo takes effect without opening the
// centre again.
TEST_F(QLUserCenterTest, BoundAndVerifiedAccountsGetMessagesOthersTheirCards) {
    open();
    ASSERT_TRUE(tapEntry("绑定手机"));
    EXPECT_TRUE(toastShows("当前账户已绑定"));
    QLUserInfo::instance().idCardAuth = 1;
    ASSERT_TRUE(tapEntry("实名认证"));
    EXPECT_TRUE(toastShows("当前账户已实名"));
    EXPECT_EQ(find("QLBandPhoneView"), nullptr);
    EXPECT_EQ(find("QLAuthView"), nullptr);
    // Opening the centre and the two message-only taps send no role report. The \"8\" expected
    // further down therefore comes from opening the verification card.
    EXPECT_TRUE(roleReports().empty());

    QLUserInfo::instance().idCardAuth = 0;
    ASSERT_TRUE(tapEntry("实名认证"));
    auto* auth = dynamic_cast<QLAuthView*>(find("QLUserCenterNavigationView QLAuthView"));
    ASSERT_NE(auth, nullptr);
    EXPECT_FALSE(auth->getCloseBtn().isHidden());
    EXPECT_EQ(roleReports(), (std::vector<std::string>{"8"}));
}

TEST_F(QLUserCenterTest, ClosingTheCentresBindingCardStopsTheOfferAndRefreshesTheLabels) {
    QLUserInfo::instance().setPhoneNumber(std::nullopt);
    // With no phone number the name label falls back on the game account, here player1 and later
    // player2.
    QLUserInfo::instance().setGameAccount(std::string("player1"));
    QLUserCenterView& page = open().getCenterView();
    ASSERT_TRUE(tapEntry("绑定手机"));
    auto* bind = dynamic_cast<QLBandPhoneView*>(find("QLUserCenterNavigationView QLBandPhoneView"));
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->getContentView().getFrame().origin.y, 325);
    // The account name changes while the card is open, so the label can read player2 only if
    // closing the card refreshes it.
    QLUserInfo::instance().setGameAccount(std::string("player2"));
    host::UiDriver::tap(bind->getCloseBtn());
    EXPECT_FALSE(QLUserInfo::instance().getShowBandPhone());
    EXPECT_EQ(page.getAccountNameLab().getText(), "账户:player2");
    EXPECT_NE(manager()->userNavView()->getSuperview(), nullptr);
}

TEST_F(QLUserCenterTest, ATouchBesideThePanelClosesTheKeyboardFirstAndTheCentreNext) {
    QLUserCenterNavigationView& centre = open();
    // A field of a page inside the panel, as the feedback page has.
    auto field = std::make_shared<host::TextField>(host::Rect{{20, 300}, {200, 40}});
    centre.getCenterView().addSubview(field);
    host::UiDriver::type(*field, "x");
    ASSERT_TRUE(centre.getIsEditing());
    // The panel starts at y 267, so a point at y 100 lies above it and touches neither the panel
    // nor the field.
    const host::Point beside{187, 100};
    host::UiDriver::touchAt(beside);
    EXPECT_FALSE(host::Keyboard::getShared().isShown());
    EXPECT_FALSE(centre.getIsEditing());
    EXPECT_NE(centre.getSuperview(), nullptr);
    host::UiDriver::touchAt(beside);
    // The second touch only starts the slide out. The centre leaves its superview when the slide
    // is over, so the clock has to move by its full length first.
    advance(QLUserCenterNavigationView::kSlideSeconds);
    EXPECT_EQ(centre.getSuperview(), nullptr);
    // Both touches were taken by the centre, and none went through to the game's view.
    EXPECT_EQ(screen->game->touches, 0);
}

TEST_F(QLUserCenterTest, APanelMovedForTheKeyboardReturnsWhenItHides) {
    QLUserCenterNavigationView& centre = open();
    auto field = std::make_shared<host::TextField>(host::Rect{{20, 300}, {200, 40}});
    centre.getCenterView().addSubview(field);
    host::UiDriver::type(*field, "x");
    // Called by hand, since this bare field has no page behind it that would ask for the move. The
    // offset is relative: 267 - 150 = 117.
    centre.keyBoardShowAndMoveY(-150);
    EXPECT_EQ(centre.getMoveView().getFrame().origin.y, 267 - 150);
    // Giving up the focus hides the keyboard, and that alone must bring the panel back to 267.
    field->resignFirstResponder();
    EXPECT_EQ(centre.getMoveView().getFrame().origin.y, 267);
}

TEST_F(QLUserCenterTest, TheServerDecidesTheBannerAndTheUnreadDot) {
    struct Case {
        const char* body;
        bool banner;
        bool dot;
    };
    const Case cases[] = {
        {"{\"code\":0,\"msg\":\"ok\",\"data\":{\"feedback\":{\"has_unread\":1},\"super_star\":{\"is_open\":1,"
         "\"banner_url\":\"https://uc.kite.test/banner.png\"}}}",
         true, true},
        {"{\"code\":0,\"msg\":\"ok\",\"data\":{\"feedback\":{\"has_unread\":0},\"super_star\":{\"is_open\":0}}}", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The answer is scripted before the centre opens, because opening it is what sends the
        // request.
        scriptUserCentre(kCentrePath, 200, c.body, "application/json");
        manager()->closeAllView();
        QLUserCenterView& page = open().getCenterView();
        // The opposite of what the answer says, so that only the answer can set it right.
        page.getCxIv().setHidden(c.banner);
        page.getRotView().setHidden(c.dot);
        // The views store hidden flags while the cases store visible ones, hence the negations. In
        // the first case both start hidden and must appear; in the second both start visible and
        // must go.
        EXPECT_TRUE(until([&] { return page.getCxIv().isHidden() == !c.banner && page.getRotView().isHidden() == !c.dot; }));
    }
}

TEST_F(QLUserCenterTest, TheBannerOpensThePromotionAndTheSwitchButtonLogsOut) {
    // Held here: the logout drops the manager's.
    auto held = std::static_pointer_cast<QLUserCenterNavigationView>(open().shared_from_this());
    QLUserCenterNavigationView& centre = *held;
    // The list of opened links belongs to a singleton and may already hold entries, so the check
    // is for one more than before.
    const size_t opened = host::UrlOpener::getInstance().getOpenedUrls().size();
    // Shown by hand, so the tap does not have to wait for a server answer that opens the banner.
    centre.getCenterView().getCxIv().setHidden(false);
    host::UiDriver::tap(centre.getCenterView().getCxIv());
    ASSERT_EQ(host::UrlOpener::getInstance().getOpenedUrls().size(), opened + 1);
    EXPECT_EQ(host::UrlOpener::getInstance().getOpenedUrls().back(), QLSdkBuildSettings::getShared().promotionUrl);

    ASSERT_TRUE(tap("QLUserCenterView UIButton[title=\"切换账号\"]"));
    // The switch button tells the game of one logout, takes the centre off the screen and makes
    // the manager drop it. The pointer held above keeps the view alive for the check on its
    // superview.
    EXPECT_EQ(game->heard, (std::vector<std::string>{"logout:1"}));
    EXPECT_EQ(centre.getSuperview(), nullptr);
    EXPECT_FALSE(manager()->hasUserNavView());
}

// Kept in the build folder for people to look at; the pixels checked are the side bar's
// red and the card's white over the dimmed panel.
TEST_F(QLUserCenterTest, TheCentreWithACardOverItsPanelDraws) {
    open().getCenterView().btnAction(QLUserCenterView::kCancelAccountTag);
    auto image = host::ViewRenderer::renderWindows(host::Window::getVisibleWindows(), host::Size{375, 667}, 2.0);
    std::filesystem::create_directories(KITE_ACCOUNT_ARTEFACTS);
    image->writePng(std::string(KITE_ACCOUNT_ARTEFACTS) + "/user-centre.png");
    // Takes a place in points and doubles it, since the image is drawn at scale 2: (30, 640) reads
    // pixel (60, 1280). The result is red, green and blue, without alpha.
    auto rgb = [&](double x, double y) {
        const uint32_t p = image->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
        return std::vector<int>{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                static_cast<int>(p & 0xFF)};
    };
    // The side bar covers x 0 to 67 and y 267 to 667 in portrait, so (30, 640) is well inside it.
    // Limits are used rather than an exact colour.
    const std::vector<int> sideBar = rgb(30, 640);
    EXPECT_GT(sideBar[0], 120);
    EXPECT_LT(sideBar[1], 60);
    // This point is in the middle of the width and below the card's top at 325, so white here
    // means the card is drawn over the panel.
    EXPECT_EQ(rgb(187, 600), (std::vector<int>{255, 255, 255}));
}

TEST_F(QLUserCenterTest, TheMessageCheckPassesTheUnreadStateToTheCentre) {
    // The centre is taken from the manager without open(), so the dot must follow the message
    // check even when the centre has not been shown.
    QLUserCenterNavigationView& centre = *manager()->userNavView();
    ASSERT_TRUE(centre.getCenterView().getRotView().isHidden());
    manager()->updateRotStatus();
    // The dot starts hidden and changes only after the server's answer has come in, so the main
    // loop has to run until then.
    ASSERT_TRUE(until([&] { return !centre.getCenterView().getRotView().isHidden(); }));
}

}  // namespace
}  // namespace sdk
}  // namespace kite
