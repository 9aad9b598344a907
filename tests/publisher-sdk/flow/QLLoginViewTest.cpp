/*
 * Checks the login card and the carrier's page in front of it: the agreement gate, the code
 * count-down, the login history and the way between the two. Most tests work with the scripted
 * operations, so a tap is judged by the recorded call and the test decides the answer; the carrier
 * page test puts the view model's own operations in their place. Two rendered pictures are sampled
 * for colour as well as saved for viewing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/device/SystemClock.h"
#include "host/ui/ViewRenderer.h"
#include "host/device/UserDefaults.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QLCarrierAuthPage.h"
#include "publisher-sdk/flow/QLLoginView.h"
#include "publisher-sdk/purchase/QLLoginOperationsOfViewModel.h"
#include "publisher-sdk/user/QLLoginHistory.h"
#include "tests/publisher-sdk/flow/LoginFlowFixture.h"

namespace kite {
namespace sdk {
namespace {

class QLLoginViewTest : public LoginFlowTest {
protected:
    // The card belongs to the manager, so the reference must not be used after the manager has
    // closed its views; tests call this again for a new card.
    QLLoginView& card() {
        manager()->showOtherLoginView();
        return *manager()->loginView();
    }
    // Kept in the build folder for people to look at.
    static std::shared_ptr<host::Image> snapshot(const std::string& name) {
        // A screen of 375 x 667 points at scale 2 gives a picture of 750 x 1334 pixels, which
        // rgbAt relies on.
        auto image = host::ViewRenderer::renderWindows(host::Window::getVisibleWindows(), host::Size{375, 667}, 2.0);
        std::filesystem::create_directories(KITE_LOGIN_ARTEFACTS);
        image->writePng(std::string(KITE_LOGIN_ARTEFACTS) + "/" + name + ".png");
        return image;
    }
    // Takes points and doubles them to match the picture's scale: point (10, 20) reads pixel (20,
    // 40). Red sits in bits 16 to 23, so 0x00C81E1E becomes {200, 30, 30}; the top byte is
    // dropped.
    static std::vector<int> rgbAt(const host::Image& image, double x, double y) {
        const uint32_t p = image.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
        return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
    }
    static bool toastShows(const std::string& text) {
        return find("QLProgressHUD UILabel[text=\"" + text + "\"]") != nullptr;
    }
};

TEST_F(QLLoginViewTest, NothingLeavesBeforeTheAgreementIsTicked) {
    QLLoginView& view = card();
    for (const char* button : {"登录", "快速游戏"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(tap(std::string("QLLoginView UIButton[title=\"") + button + "\"]"));
        EXPECT_TRUE(toastShows("请先阅读并勾选《用户协议》和《隐私协议》"));
        // Lets the first toast disappear, or the second button would pass on the message left by
        // the first.
        advance(3.0);
    }
    EXPECT_TRUE(operations->calls.empty());
    EXPECT_FALSE(view.getIsOperating());
}

TEST_F(QLLoginViewTest, AMalformedNumberGetsTheToastAndNoCountDown) {
    QLLoginView& view = card();
    host::UiDriver::type(view.getSmsCV().getTf(), "1380013");
    host::UiDriver::tap(view.getCodeBtn());
    EXPECT_TRUE(toastShows("手机号输入错误,请您确认后重新输入"));
    EXPECT_FALSE(view.getCodeBtn().isCounting());
    EXPECT_EQ(operations->count("captcha:"), 0u);
}

TEST_F(QLLoginViewTest, AWellFormedNumberCountsDownEvenWhenTheRequestFailsAndANewCardResumes) {
    // Whole seconds of the stored date, so no real time may pass underneath.
    host::SystemClock::useVirtualTime(1.7e9);
    QLLoginView& view = card();
    host::UiDriver::type(view.getSmsCV().getTf(), "13800138000");
    host::UiDriver::tap(view.getCodeBtn());
    // The scripted captcha call has already failed by now, and the count-down runs all the same.
    EXPECT_EQ(operations->calls, (std::vector<std::string>{"captcha:13800138000:3"}));
    EXPECT_EQ(view.getCodeBtn().getCurrentTitle(), "60s");
    advance(20.0);
    EXPECT_EQ(view.getCodeBtn().getCurrentTitle(), "40s");
    QLUIManager::shareIns()->closeAllView();
    EXPECT_EQ(card().getCodeBtn().getCurrentTitle(), "40s");
    // 20 and 40 seconds use up the full 60, so the next card has nothing to resume.
    advance(40.0);
    QLUIManager::shareIns()->closeAllView();
    EXPECT_FALSE(card().getCodeBtn().isCounting());
}

TEST_F(QLLoginViewTest, AnSmsLoginSendsTypesOneAndThreeAndHeadsTheHistory) {
    // An older number is put in first, to show that the card offers it and that the new one is
    // later placed before it.
    QLLoginHistory::saveAccountInfo(QLLoginInfo{QLLoginHistory::kSmsHistory, "13900000000", ""});
    QLLoginView& view = card();
    EXPECT_EQ(view.getSmsCV().getTf().getText(), "13900000000");
    host::UiDriver::tap(view.getApv().getChoiceBtn());
    host::UiDriver::clear(view.getSmsCV().getTf());
    host::UiDriver::type(view.getSmsCV().getTf(), "13800138000");
    host::UiDriver::type(view.getSmsCodeTF(), "123456");
    const auto cardImage = snapshot("login-card");
    // The login button's red, left of its title.
    const host::Rect button = view.getLoginBtn().getScreenFrame();
    // Bounds on red and green rather than exact values, so a slightly different shade still
    // passes.
    EXPECT_GT(rgbAt(*cardImage, button.origin.x + 4, button.origin.y + 20)[0], 140);
    EXPECT_LT(rgbAt(*cardImage, button.origin.x + 4, button.origin.y + 20)[1], 60);
    ASSERT_TRUE(tap("QLLoginView UIButton[title=\"登录\"]"));
    // The first login is still unanswered, so this tap must not record a second call.
    ASSERT_TRUE(tap("QLLoginView UIButton[title=\"登录\"]"));
    EXPECT_EQ(operations->calls, (std::vector<std::string>{"login:13800138000::123456:1:3"}));
    operations->accept({{"id", Value("r1")}});
    EXPECT_EQ(QLLoginHistory::getLocalAccount(QLLoginHistory::kSmsHistory),
              (std::vector<std::string>{"13800138000", "13900000000"}));
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login"}));
    EXPECT_EQ(manager()->getLastBanner()->getInfoLab().getText(), "13800138000,欢迎您回来");
    // Moves past the drop animation; before that the banner would be caught on its way to its
    // resting place at y 10.
    advance(QLBannerView::kDropSeconds);
    EXPECT_DOUBLE_EQ(manager()->getLastBanner()->getFrame().origin.y, 10.0);
    const auto bannerImage = snapshot("welcome-banner");
    const host::Rect strip = manager()->getLastBanner()->getScreenFrame();
    EXPECT_EQ(rgbAt(*bannerImage, strip.origin.x + 5, strip.origin.y + 25), (std::vector<int>{255, 255, 255}));
}

TEST_F(QLLoginViewTest, AccountsComeBackWithoutTheirPasswordsAndAGuestLeavesNoRecord) {
    // Saved with a password on purpose: the card must bring back the name and leave the password
    // field empty.
    QLLoginHistory::saveAccountInfo(QLLoginInfo{QLLoginHistory::kAccountHistory, "player1", "secret1"});
    QLLoginView& view = card();
    host::UiDriver::tap(view.getAccountBtn());
    EXPECT_EQ(view.getUserCV().getTf().getText(), "player1");
    EXPECT_EQ(view.getUserPwdTF().getText(), "");
    EXPECT_TRUE(view.getUserPwdTF().isSecureTextEntry());
    // A re-tapped tab changes nothing.
    host::UiDriver::tap(view.getAccountBtn());
    EXPECT_EQ(view.getType(), 1);
    host::UiDriver::tap(view.getApv().getChoiceBtn());
    host::UiDriver::tap(view.getSmsBtn());
    ASSERT_TRUE(tap("QLLoginView UIButton[title=\"快速游戏\"]"));
    // A guest has no account, password or code, which leaves four colons in a row before login
    // type 3.
    EXPECT_EQ(operations->calls, (std::vector<std::string>{"login::::3:0"}));
    operations->accept();
    // The guest login was made from the SMS tab, so a record would have shown up in this history.
    EXPECT_TRUE(QLLoginHistory::getLocalAccount(QLLoginHistory::kSmsHistory).empty());
}

TEST_F(QLLoginViewTest, AHistoryRowGoesOnlyAfterTheConfirmation) {
    QLLoginHistory::saveAccountInfo(QLLoginInfo{QLLoginHistory::kSmsHistory, "13900000000", ""});
    QLLoginView& view = card();
    // Calls the row's close handler directly instead of opening the history list. Cancelling keeps
    // the record, and only the second round removes it.
    view.getSmsCV().QLCompositeCellCloseButtonClicked(host::IndexPath{0, 0});
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"取消\"]"));
    EXPECT_EQ(QLLoginHistory::getLocalAccount(QLLoginHistory::kSmsHistory).size(), 1u);
    view.getSmsCV().QLCompositeCellCloseButtonClicked(host::IndexPath{0, 0});
    ASSERT_NE(find("QLDialogBox UILabel[text=\"温馨提示\"]"), nullptr);
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确定\"]"));
    EXPECT_TRUE(QLLoginHistory::getLocalAccount(QLLoginHistory::kSmsHistory).empty());
    // The card holds its own copy of the list, which must shrink along with the stored history.
    EXPECT_TRUE(view.getSmsCV().getHistoryArr().empty());
}

TEST_F(QLLoginViewTest, TheBackButtonShowsOnlyAfterTheCarrierPagesOtherLoginButton) {
    EXPECT_TRUE(card().getBackBtn().isHidden());
    // The flag works once: showing the card uses it to reveal the back button and clears it, so a
    // later card does not inherit it.
    manager()->setIsClickOtherLoginBtn(true);
    manager()->showOtherLoginView();
    QLLoginView& view = *manager()->loginView();
    ASSERT_FALSE(view.getBackBtn().isHidden());
    EXPECT_FALSE(manager()->getIsClickOtherLoginBtn());
    host::UiDriver::tap(view.getBackBtn());
    // Going back starts the carrier login again, which the operations record, and takes the card
    // away.
    EXPECT_EQ(operations->count("carrier"), 1u);
    EXPECT_EQ(find("QLLoginView"), nullptr);
}

// The carrier's page as the view model describes it: a 312 x 285 pop-up centred over the
// game, its parts placed from the bottom edge; its other-login button leads to the card,
// which then offers the way back.
TEST_F(QLLoginViewTest, TheCarrierPageIsDrawnFromItsSettingsAndLeadsToTheCard) {
    // The page's settings come from the view model, so the scripted operations have to step aside
    // for this test.
    manager()->setOperations(std::make_shared<QLLoginOperationsOfViewModel>());
    manager()->showOneKeyLoginView();
    auto* page = dynamic_cast<QLCarrierAuthPage*>(find("QLCarrierAuthPage"));
    ASSERT_NE(page, nullptr);
    // Centred on the 375 x 667 screen: (375 - 312) / 2 = 31.5 and (667 - 285) / 2 = 191.
    expectFrame(page->getPopup().getFrame(), host::Rect{{31.5, 191}, {312, 285}});
    EXPECT_DOUBLE_EQ(page->getPopup().getLayer().getCornerRadius(), 10.0);
    // Frames are relative to the pop-up. The button is centred at (312 - 212) / 2 = 50, and its
    // top at 120 leaves 285 - 120 - 40 = 125 below it.
    expectFrame(page->getLoginButton().getFrame(), host::Rect{{50, 120}, {212, 40}});
    expectFrame(page->getAgreementView().getFrame(), host::Rect{{70, 235}, {192, 40}});
    expectFrame(page->getCheckBox().getFrame(), host::Rect{{30, 240}, {30, 30}});
    EXPECT_FALSE(page->getCheckBox().isSelected());
    EXPECT_NE(find("QLCarrierAuthPage UILabel[text=\"一键登录\"]"), nullptr);
    host::View* other = find("QLCarrierAuthPage UIButton[title=\"其他登录方式\"]");
    ASSERT_NE(other, nullptr);
    // Centred as well, (312 - 200) / 2 = 56, with 285 - 175 - 30 = 80 left beneath.
    expectFrame(other->getFrame(), host::Rect{{56, 175}, {200, 30}});
    const auto& runs = page->getAgreementView().getAttributedText().getRuns();
    // Stops the test before the indexing below: the links are runs 1 and 3, with a joining run
    // between them.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, std::string("我已阅读并同意") + QLCarrierAuthPage::kCarrierTerms);
    EXPECT_EQ(runs[1].text, "《用户协议》");
    EXPECT_EQ(runs[1].link, QLSdkConfig::instance().getUserPolicy());
    EXPECT_EQ(runs[3].link, QLSdkConfig::instance().getPrivacyPolicy());

    ASSERT_TRUE(host::UiDriver::tap(*other));
    EXPECT_EQ(find("QLCarrierAuthPage"), nullptr);
    ASSERT_NE(find("QLTransluctView QLLoginView"), nullptr);
    // The button set the one-time flag, so this card offers the way back; the cleared operating
    // state leaves it free to start a login.
    EXPECT_FALSE(manager()->loginView()->getBackBtn().isHidden());
    EXPECT_FALSE(manager()->getIsOperating());
}

}  // namespace
}  // namespace sdk
}  // namespace kite
