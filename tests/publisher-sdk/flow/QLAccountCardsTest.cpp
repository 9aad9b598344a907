/*
 * Exercises the cards around an account: real name, phone binding, password change and recovery,
 * and cancellation. The tests fill a card as a player would, let the scripted server answer, and
 * compare what is on screen, what was sent and what the game heard. The first group reaches its
 * cards through a token login, while the others open theirs from the manager or the port. Server
 * answers arrive later than the tap, so results that depend on them are awaited with until before
 * they are checked.
 */
#include <gtest/gtest.h>

#include "host/device/SystemClock.h"
#include "publisher-sdk/flow/QLAccountCancelView.h"
#include "publisher-sdk/flow/QLAuthView.h"
#include "publisher-sdk/flow/QLBandPhoneView.h"
#include "publisher-sdk/flow/QLFindPwdView.h"
#include "publisher-sdk/flow/QLLoginView.h"
#include "publisher-sdk/flow/QLSetPwdView.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/flow/AccountCardsFixture.h"

namespace kite {
namespace sdk {
namespace {

// Fields are found by their placeholder, so a text changed on the card has to change here as well.
constexpr const char* kNameField = "QLAuthView UITextField[placeholder=\"请输入您的真实姓名\"]";
constexpr const char* kIdField = "QLAuthView UITextField[placeholder=\"请输入您的身份证号码\"]";
constexpr const char* kPhoneField = "QLBandPhoneView UITextField[placeholder=\"请输入手机号\"]";
constexpr const char* kCodeField = "QLBandPhoneView UITextField[placeholder=\"请输入验证码\"]";

// A logged-in player whose login the server answered; the checks after the login follow.
class PostLoginTest : public AccountCardsTest {
protected:
    // This state calls for both cards: no phone number leads to the binding offer and
    // enableIdCardAuth to the real-name card. Tests drop a step by storing a number or setting
    // idCardAuth to 1.
    void SetUp() override {
        AccountCardsTest::SetUp();
        QLUserInfo& user = QLUserInfo::instance();
        user.setToken(std::string("stored"));
        user.setPhoneNumber(std::nullopt);
        user.enableIdCardAuth = 1;
        user.gameRoleReportID = "r1";
    }
    // The scripted operations answer within accept, so the first card is already up when this
    // returns.
    void logIn() {
        manager()->login();
        operations->accept({{"id", Value("r1")}});
    }
    // A failed ASSERT leaves only this helper, not the calling test, which carries on with its
    // next line.
    void enterIdentity(const std::string& name, const std::string& number) {
        ASSERT_TRUE(type(kNameField, name));
        ASSERT_TRUE(type(kIdField, number));
        ASSERT_TRUE(tap("QLAuthView UIButton[title=\"确定\"]"));
    }
    void enterBinding() {
        ASSERT_TRUE(type(kPhoneField, "13800138000"));
        ASSERT_TRUE(type(kCodeField, "123456"));
        ASSERT_TRUE(tap("QLBandPhoneView UIButton[title=\"确定\"]"));
    }
};

// With forceIdCardAuth set the real-name card has no visible close button, so the test must get
// past it with an accepted number. The binding offer can still be closed, and only that step
// releases the login to the game.
TEST_F(PostLoginTest, AUserWhoNeedsBothCardsPassesTheRealNameThenTheBindingOfferThenLogsIn) {
    QLUserInfo::instance().forceIdCardAuth = 1;
    logIn();
    QLAuthView* auth = card<QLAuthView>("QLTransluctView QLAuthView");
    ASSERT_NE(auth, nullptr);
    EXPECT_TRUE(auth->getCloseBtn().isHidden());

    // Y is neither a digit nor the letter X that may end an identity number, so the card shows a
    // toast and no request leaves.
    enterIdentity("Li Lei", "11010519491231002Y");
    EXPECT_TRUE(toastShows("身份证号码格式不正确"));
    EXPECT_TRUE(sentTo("/api/auth/idCard/").empty());

    host::UiDriver::clear(auth->getNumTF());
    // The same number with its proper ending: the weighted sum of the first 17 digits is 167, and
    // 167 mod 11 is 2, which is written X. The lower-case x passes the check and is sent as typed.
    host::UiDriver::type(auth->getNumTF(), "11010519491231002x");
    ASSERT_TRUE(tap("QLAuthView UIButton[title=\"确定\"]"));
    ASSERT_TRUE(until([] { return find("QLTransluctView QLBandPhoneView") != nullptr; }));
    EXPECT_EQ(find("QLAuthView"), nullptr);
    const auto sent = sentTo("/api/auth/idCard/");
    ASSERT_EQ(sent.size(), 1u);
    // The blank inside "Li Lei" is gone in the request.
    EXPECT_EQ(sent[0].at("realName").toString(), "LiLei");
    EXPECT_EQ(sent[0].at("idCardNo").toString(), "11010519491231002x");
    EXPECT_EQ(roleReports(), (std::vector<std::string>{"8", "9"}));
    EXPECT_TRUE(game->heard.empty());

    // Until this tap the game has heard nothing, although the login was answered long before;
    // closing the offer counts as finishing the checks.
    host::UiDriver::tap(card<QLBandPhoneView>("QLBandPhoneView")->getCloseBtn());
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login"}));
    EXPECT_TRUE(game->bannerShownAtLogin);
    EXPECT_FALSE(QLUserInfo::instance().getShowBandPhone());
    const auto logged = events();
    // Each tap on OK counts, the refused one too.
    EXPECT_EQ(countOf(logged, "wren_btn_real_name"), 2u);
    for (const char* event : {"wren_view_real_name", "wren_real_name_suc", "wren_view_bind_phone", "wren_view_bind_close"}) {
        EXPECT_EQ(countOf(logged, event), 1u) << event;
    }
}

TEST_F(PostLoginTest, AnUnforcedCardClosesIntoTheNextStepAndAnEmptyNameSendsNothing) {
    // A stored number removes the binding step, so closing the optional real-name card leads
    // straight to the login.
    QLUserInfo::instance().setPhoneNumber(std::string("13900000000"));
    logIn();
    QLAuthView* auth = card<QLAuthView>("QLAuthView");
    ASSERT_NE(auth, nullptr);
    EXPECT_FALSE(auth->getCloseBtn().isHidden());
    enterIdentity("", "11010519491231002x");
    EXPECT_TRUE(toastShows("姓名不能为空"));
    EXPECT_TRUE(sentTo("/api/auth/idCard/").empty());
    host::UiDriver::tap(auth->getCloseBtn());
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login"}));
    EXPECT_FALSE(manager()->hasBackView());
}

// Going back to the login choice logs the player out through the operations, but the game gets no
// logout message, since it was never told of a login.
TEST_F(PostLoginTest, LoggingInAgainFromTheRealNameCardShowsTheChoiceAndTellsTheGameNothing) {
    QLUserInfo::instance().forceIdCardAuth = 1;
    logIn();
    ASSERT_TRUE(tap("QLAuthView UIButton[title=\"重新登录\"]"));
    EXPECT_EQ(find("QLAuthView"), nullptr);
    EXPECT_NE(find("QLTransluctView QLLoginView"), nullptr);
    EXPECT_TRUE(game->heard.empty());
    EXPECT_EQ(operations->count("logout"), 1u);
}

TEST_F(PostLoginTest, AVerifiedMinorWhoMustLeaveSeesTheServerTextAndIsLoggedOut) {
    // "ret" 0 means the identity was accepted; the separate minorNeedLogout flag is what turns the
    // success into a forced exit. Both role reports are still sent.
    scriptSdk("/api/auth/idCard/100", 200,
              "{\"ret\":0,\"msg\":\"ok\",\"minorNeedLogout\":1,\"minorLogoutMsg\":\"今日游戏时间已用完\"}",
              "application/json");
    logIn();
    enterIdentity("李雷", "11010519491231002x");
    ASSERT_TRUE(until([] { return find("QLDialogBox UILabel[text=\"温馨提示\"]") != nullptr; }));
    EXPECT_NE(find("QLDialogBox UITextView[text=\"今日游戏时间已用完\"]"), nullptr);
    // The card stays beneath the dialog.
    EXPECT_NE(find("QLAuthView"), nullptr);
    EXPECT_EQ(roleReports(), (std::vector<std::string>{"8", "9"}));
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确认\"]"));
    // The record holds the logout alone: the game was never told of this login, and hears of the
    // exit only once the dialog is confirmed.
    EXPECT_EQ(game->heard, (std::vector<std::string>{"logout:1"}));
    EXPECT_EQ(find("QLAuthView"), nullptr);
}

// A close while the request runs is the player's way on; the late answer must not take a
// second step (a second binding offer, a second login for the game).
TEST_F(PostLoginTest, ACardClosedWhileItsRequestRunsHandsOnOnce) {
    logIn();
    enterIdentity("李雷", "11010519491231002x");
    // Tapped without waiting, so the card closes before the identity answer has been handled.
    host::UiDriver::tap(card<QLAuthView>("QLAuthView")->getCloseBtn());
    ASSERT_NE(find("QLBandPhoneView"), nullptr);
    ASSERT_EQ(sentTo("/api/auth/idCard/").size(), 1u);
    size_t offers = 0;
    // Counts the subviews because find returns a single view and would hide a second offer lying
    // on top of the first.
    for (const auto& view : manager()->backView()->getSubviews()) offers += view->getClassName() == "QLBandPhoneView";
    EXPECT_EQ(offers, 1u);

    enterBinding();
    host::UiDriver::tap(card<QLBandPhoneView>("QLBandPhoneView")->getCloseBtn());
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login"}));
    // Only sentTo runs between the two checks of the game's record, so it is what lets the binding
    // answer through. The late answer adds the bound number but no second login.
    ASSERT_EQ(sentTo("/bind/").size(), 1u);
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login", "bound:13800138000"}));
}

TEST_F(PostLoginTest, ABindingClosesThroughTheBlockReportsAndTellsTheGameTheNumber) {
    // A player already verified skips the real-name card, so the login opens the binding offer
    // directly.
    QLUserInfo::instance().idCardAuth = 1;
    logIn();
    enterBinding();
    // A second tap while the first binding runs.
    ASSERT_TRUE(tap("QLBandPhoneView UIButton[title=\"确定\"]"));
    // Two entries are awaited because a successful binding first completes the login and then
    // reports the number. The second tap adds neither a request nor an entry.
    ASSERT_TRUE(until([&] { return game->heard.size() == 2; }));
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login", "bound:13800138000"}));
    EXPECT_EQ(sentTo("/bind/").size(), 1u);
    EXPECT_EQ(roleReports(), (std::vector<std::string>{"10"}));
    EXPECT_EQ(QLUserInfo::instance().getPhoneNumber(), "13800138000");
    EXPECT_FALSE(manager()->hasBackView());
}

// The user record keeps the password as the MD5 text the login sent; binding sends that
// same text, and leaves "pwd" out without a stored password.
TEST_F(PostLoginTest, BindingSendsTheStoredPasswordDigestUnchanged) {
    // The first case stores plain "passw0rd" and expects its MD5 text once; a digest of the digest
    // would not match. The second stores nothing and expects no "pwd" member.
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> sent;
    };
    for (const Case& c : {Case{std::string("passw0rd"), QLStringUtils::md5Str("passw0rd")}, Case{std::nullopt, {}}}) {
        SCOPED_TRACE(c.stored.value_or("none"));
        QLUserInfo::instance().setGamePwd(c.stored);
        auto view = QLBandPhoneView::create(0);
        screen->window->addSubview(view);
        host::UiDriver::type(view->getPhoneTF(), "13800138000");
        host::UiDriver::type(view->getCodeTF(), "123456");
        // Requests add up over the cases, so each one waits for one more than it found: the first
        // goes from 0 to 1, the second from 1 to 2.
        const size_t before = sentTo("/bind/").size();
        view->bandAction();
        ASSERT_TRUE(until([&] { return sentTo("/bind/").size() == before + 1; }));
        const ValueMap sent = sentTo("/bind/").back();
        // Looks for the key first, so that a missing "pwd" stays distinct from one sent as an
        // empty text.
        EXPECT_EQ(sent.count("pwd") ? std::optional<std::string>(sent.at("pwd").toString()) : std::nullopt, c.sent);
        view->removeFromSuperview();
    }
}

TEST_F(AccountCardsTest, TheBindingCodeButtonLogsEveryTapAndANewCardResumesItsCountDown) {
    // The remaining time has to survive the card, so the clock is put under the test's control: 60
    // seconds less the 20 advanced leaves exactly "40s" on the next card.
    host::SystemClock::useVirtualTime(1.7e9);
    manager()->showBandPhoneView();
    QLBandPhoneView* view = card<QLBandPhoneView>("QLBandPhoneView");
    ASSERT_NE(view, nullptr);
    // Seven digits are refused on the card itself: a toast, no count-down and no request.
    host::UiDriver::type(view->getPhoneTF(), "1380013");
    host::UiDriver::tap(view->getCodeBtn());
    EXPECT_TRUE(toastShows("手机号码格式不正确"));
    EXPECT_FALSE(view->getCodeBtn().isCounting());
    host::UiDriver::clear(view->getPhoneTF());
    host::UiDriver::type(view->getPhoneTF(), "13800138000");
    host::UiDriver::tap(view->getCodeBtn());
    EXPECT_EQ(view->getCodeBtn().getCurrentTitle(), "60s");
    advance(20.0);
    host::UiDriver::tap(view->getCloseBtn());
    // Both taps are logged, the malformed one included, while only the second produced a request.
    EXPECT_EQ(countOf(events(), "wren_btn_bind_code"), 2u);
    const auto codes = sentTo("/sendSMS/");
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].at("action").toString(), "bind");

    manager()->showBandPhoneView();
    EXPECT_EQ(card<QLBandPhoneView>("QLBandPhoneView")->getCodeBtn().getCurrentTitle(), "40s");
}

TEST_F(AccountCardsTest, TheFacadesBindingCardLeavesNoBackdropAndAClosedOneTellsTheGameNothing) {
    // The binding pass has to come last, because the check after the loop needs the number it
    // stores.
    for (bool bind : {false, true}) {
        SCOPED_TRACE(bind);
        game->heard.clear();
        QLUserInfo::instance().setPhoneNumber(std::nullopt);
        QuillanePort::instance()->showBandPhoneView();
        QLBandPhoneView* view = card<QLBandPhoneView>("QLTransluctView QLBandPhoneView");
        ASSERT_NE(view, nullptr);
        if (bind) {
            host::UiDriver::type(view->getPhoneTF(), "13800138000");
            host::UiDriver::type(view->getCodeTF(), "123456");
            view->bandAction();
            ASSERT_TRUE(until([&] { return !game->heard.empty(); }));
        } else {
            host::UiDriver::tap(view->getCloseBtn());
        }
        // A closed card leaves the record empty, and a bound one adds the number without a login,
        // since no login is under way here.
        EXPECT_EQ(game->heard, bind ? std::vector<std::string>{"bound:13800138000"} : std::vector<std::string>{});
        EXPECT_FALSE(manager()->hasBackView());
        EXPECT_EQ(find("QLTransluctView"), nullptr);
    }
    // A bound player is told so instead.
    QuillanePort::instance()->showBandPhoneView();
    EXPECT_TRUE(toastShows("您已绑定手机号"));
    EXPECT_EQ(find("QLBandPhoneView"), nullptr);
}

TEST_F(AccountCardsTest, ThePasswordCardAsksForTheOldPasswordOnlyWhenThereIsOneAndLogsOutOnSuccessOnly) {
    // A player with a password sees old, new and repeated fields and changes it; one without sees
    // two fields and sets it, on another path.
    struct Case {
        int64_t hasPwd;
        size_t fields;
        const char* path;
    };
    for (const Case& c : {Case{1, 3, "/api/auth/changePassword/"}, Case{0, 2, "/api/auth/setPassword/"}}) {
        SCOPED_TRACE(c.hasPwd);
        // The earlier case's messages go first.
        advance(3.0);
        game->heard.clear();
        QLUserInfo::instance().hasPwd = c.hasPwd;
        // The whole path, with the app id 100 at its end, is scripted here, while sentTo is given
        // the part before the id.
        scriptSdk(std::string(c.path) + "100", 200, "{\"ret\":1,\"msg\":\"密码错误\"}", "application/json");
        manager()->showSetPasswordView();
        QLSetPwdView* view = card<QLSetPwdView>("QLTransluctView QLSetPwdView");
        ASSERT_NE(view, nullptr);
        size_t fields = 0;
        for (const auto& sub : view->getContentView().getSubviews()) fields += sub->getKind() == "UITextField";
        EXPECT_EQ(fields, c.fields);
        // The old-password field is a pointer because it does not exist for a player without a
        // password; the other two are always there.
        if (view->getPwdOldTF()) host::UiDriver::type(*view->getPwdOldTF(), "old123456");
        host::UiDriver::type(view->getPwdNewTF(), "new123456");
        host::UiDriver::type(view->getPwdReTF(), "new123456");
        view->okAction();
        ASSERT_TRUE(until([] { return find("QLProgressHUD UILabel[text=\"密码错误\"]") != nullptr; }));
        EXPECT_TRUE(game->heard.empty());
        EXPECT_NE(find("QLSetPwdView"), nullptr);

        // The same path is scripted anew and the same card used again, which shows that a refusal
        // leaves the card ready for another attempt.
        scriptSdk(std::string(c.path) + "100", 200, "{\"ret\":0,\"msg\":\"ok\"}", "application/json");
        view->okAction();
        ASSERT_TRUE(until([&] { return !game->heard.empty(); }));
        EXPECT_EQ(game->heard, (std::vector<std::string>{"logout:1"}));
        EXPECT_FALSE(manager()->hasBackView());
        // One refused and one accepted request for this case; the other case uses a different
        // path, so the count starts from zero.
        EXPECT_EQ(sentTo(c.path).size(), 2u);
    }
}

TEST_F(AccountCardsTest, ClosingTheFacadesPasswordCardTakesTheBackdropWithIt) {
    manager()->showSetPasswordView();
    host::UiDriver::tap(card<QLSetPwdView>("QLSetPwdView")->getCloseBtn());
    EXPECT_FALSE(manager()->hasBackView());
    EXPECT_EQ(find("QLTransluctView"), nullptr);
}

TEST_F(AccountCardsTest, TheRecoveryCardsBackButtonUncoversTheLoginCardAndStopsItsCountDown) {
    host::SystemClock::useVirtualTime(1.7e9);
    manager()->showOtherLoginView();
    // Type 1 is the account tab, from which the forgotten-password button is tapped.
    manager()->loginView()->setType(1);
    ASSERT_TRUE(tap("QLLoginView UIButton[title=\"忘记密码?\"]"));
    QLFindPwdView* view = card<QLFindPwdView>("QLTransluctView QLFindPwdView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->getBackBtn().isHidden());
    host::UiDriver::type(view->getAccountTF(), "13800138000");
    host::UiDriver::tap(view->getCodeBtn());
    ASSERT_TRUE(view->getCodeBtn().isCounting());
    // Going back takes the card off the screen, which may destroy it. This shared pointer keeps it
    // alive so that its count-down can still be inspected.
    auto held = std::static_pointer_cast<QLFindPwdView>(view->shared_from_this());
    host::UiDriver::tap(view->getBackBtn());
    EXPECT_EQ(find("QLFindPwdView"), nullptr);
    EXPECT_NE(find("QLTransluctView QLLoginView"), nullptr);
    EXPECT_FALSE(held->getCodeBtn().isCounting());
    EXPECT_EQ(sentTo("/sendSMS/").at(0).at("action").toString(), "update");

    // The removed card's own count-down has stopped, yet the time runs on: a new card opened 15
    // seconds later starts at 60 - 15 = 45.
    advance(15.0);
    ASSERT_TRUE(tap("QLLoginView UIButton[title=\"忘记密码?\"]"));
    EXPECT_EQ(card<QLFindPwdView>("QLFindPwdView")->getCodeBtn().getCurrentTitle(), "45s");
}

TEST_F(AccountCardsTest, ARefusedRecoveryAcceptsAnotherAttemptAndASuccessUncoversTheLoginCard) {
    manager()->showOtherLoginView();
    // Built by hand and laid over the login card on the backdrop, so the test can see that card
    // uncovered again at the end.
    auto view = QLFindPwdView::create();
    manager()->backView()->addSubview(view);
    host::UiDriver::type(view->getAccountTF(), "13800138000");
    host::UiDriver::type(view->getCodeTF(), "123456");
    host::UiDriver::type(view->getPwdTF(), "new123456");
    scriptSdk("/update/100", 200, "{\"ret\":1,\"msg\":\"验证码错误\"}", "application/json");
    view->modifyAction();
    // This second call falls into the running request and sends nothing, hence the single request
    // below. Once the refusal has cleared the operating state, a further attempt goes out.
    view->modifyAction();
    ASSERT_TRUE(until([&] { return !view->getIsOperating(); }));
    EXPECT_EQ(sentTo("/update/").size(), 1u);
    EXPECT_EQ(countOf(events(), "wren_pwd_confirm_fail"), 1u);
    scriptSdk("/update/100", 200, "{\"ret\":0,\"msg\":\"ok\"}", "application/json");
    view->modifyAction();
    ASSERT_TRUE(until([&] { return view->getSuperview() == nullptr; }));
    EXPECT_NE(find("QLLoginView"), nullptr);
    // A recovered password neither logs the player in nor out, so the game hears nothing.
    EXPECT_TRUE(game->heard.empty());
}

TEST_F(AccountCardsTest, CancellationNeedsTheTickedBoxAConfirmationAndEndsInALogout) {
    manager()->showCancelAccountView();
    QLAccountCancelView* view = card<QLAccountCancelView>("QLTransluctView QLAccountCancelView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->getOkBtn().isEnabled());
    // The button is disabled while the box is unticked, so this tap must not open the
    // confirmation.
    host::UiDriver::tap(view->getOkBtn());
    EXPECT_EQ(find("QLDialogBox"), nullptr);
    host::UiDriver::tap(view->getApv().getChoiceBtn());
    EXPECT_TRUE(view->getOkBtn().isEnabled());
    host::UiDriver::tap(view->getApv().getChoiceBtn());
    EXPECT_FALSE(view->getOkBtn().isEnabled());
    // Third tap: ticked, unticked, and now ticked again, which the rest of the test needs.
    host::UiDriver::tap(view->getApv().getChoiceBtn());

    host::UiDriver::tap(view->getOkBtn());
    // Backing out of the confirmation sends nothing and leaves the card and its tick in place for
    // the second try.
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"返回\"]"));
    EXPECT_EQ(find("QLDialogBox"), nullptr);
    EXPECT_TRUE(sentTo("/api/writeOff/").empty());

    host::UiDriver::tap(view->getOkBtn());
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确认注销\"]"));
    ASSERT_TRUE(until([] { return find("QLDialogBox UILabel[text=\"注销申请提交成功\"]") != nullptr; }));
    // The success dialog takes the place of the confirmation, so the player cannot submit twice
    // from it.
    EXPECT_EQ(find("QLDialogBox UILabel[text=\"确认注销账号\"]"), nullptr);
    EXPECT_EQ(sentTo("/api/writeOff/").at(0).at("action").toString(), "1");
    EXPECT_TRUE(game->heard.empty());
    // The logout waits for this tap: the server has already accepted the request, but the game
    // hears of it only after the player has read the message.
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确认\"]"));
    EXPECT_EQ(game->heard, (std::vector<std::string>{"logout:1"}));
    EXPECT_EQ(find("QLAccountCancelView"), nullptr);
}

TEST_F(AccountCardsTest, ARefusedCancellationLeavesTheConfirmationOpen) {
    // A refusal appears as a toast over the open confirmation, so the player can try again or go
    // back. Leaving both that dialog and the card ends without a logout.
    scriptSdk("/api/writeOff/100", 200, "{\"ret\":1,\"msg\":\"稍后再试\"}", "application/json");
    manager()->showCancelAccountView();
    QLAccountCancelView* view = card<QLAccountCancelView>("QLAccountCancelView");
    host::UiDriver::tap(view->getApv().getChoiceBtn());
    host::UiDriver::tap(view->getOkBtn());
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确认注销\"]"));
    ASSERT_TRUE(until([] { return find("QLProgressHUD UILabel[text=\"稍后再试\"]") != nullptr; }));
    EXPECT_NE(find("QLDialogBox UILabel[text=\"确认注销账号\"]"), nullptr);
    EXPECT_TRUE(game->heard.empty());
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"返回\"]"));
    host::UiDriver::tap(view->getCloseBtn());
    EXPECT_FALSE(manager()->hasBackView());
}

}  // namespace
}  // namespace sdk
}  // namespace kite
