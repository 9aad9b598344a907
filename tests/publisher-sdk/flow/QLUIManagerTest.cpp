/*
 * Follows a player through the login as the game sees it: the carrier page or the card, the
 * question about a cancelled account, the banner, the timers and the logout. A test starts a step,
 * counts the calls on recorded operations by name, and plays the answer with accept or fail. What
 * the game was told, in order, is read from game->heard. The last test takes the recorded
 * operations away, so its logins go to the fixture's server.
 */
#include <gtest/gtest.h>

#include "publisher-sdk/flow/QLLoginView.h"
#include "publisher-sdk/user/QLLoginHistory.h"
#include "publisher-sdk/widget/QLDialogBox.h"
#include "tests/publisher-sdk/flow/LoginFlowFixture.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kCentrePath = "/sdk/user/center";

TEST_F(LoginFlowTest, AnEmptyTokenShowsTheCarrierPageOrTheCardWithoutARequest) {
    struct Case {
        bool preTakeNum;
        size_t carrierCalls;
        bool card;
    };
    for (const Case& c : {Case{true, 1, false}, Case{false, 0, true}}) {
        SCOPED_TRACE(c.preTakeNum);
        // Each row gets a new manager, so what yidongTakeNum found in the row before is forgotten;
        // the operations have to be set on it again.
        QLUIManager::destroyInstance();
        operations->calls.clear();
        operations->preTakeNumAnswer = c.preTakeNum;
        manager()->setOperations(operations);
        // Its outcome steers the login below, so it comes first. With a number taken ahead the
        // carrier is asked once and no card appears; without one the card shows and the carrier is
        // not called.
        manager()->yidongTakeNum();
        QLUserInfo::instance().setToken(std::nullopt);
        manager()->login();
        EXPECT_EQ(operations->count("token:"), 0u);
        EXPECT_EQ(operations->count("carrier"), c.carrierCalls);
        EXPECT_EQ(find("QLTransluctView QLLoginView") != nullptr, c.card);
        // Ends the carrier login that the first row leaves open.
        if (c.carrierCalls) operations->fail();
    }
}

TEST_F(LoginFlowTest, ASecondCarrierLoginWhileOneRunsDoesNothing) {
    manager()->showOneKeyLoginView();
    manager()->showOneKeyLoginView();
    EXPECT_EQ(operations->count("carrier"), 1u);
    // A carrier login that cannot produce a token falls back to the card.
    operations->fail();
    EXPECT_FALSE(manager()->getIsOperating());
    EXPECT_NE(find("QLLoginView"), nullptr);
}

TEST_F(LoginFlowTest, AnAccountInItsCancellationPeriodAsksFirstAndExitLogsOut) {
    QLUserInfo::instance().setToken(std::string("stored"));
    // Real-name checking is switched on as well, so the test also shows that the cancellation
    // question comes before it.
    QLUserInfo::instance().enableIdCardAuth = 1;
    manager()->login();
    ASSERT_EQ(operations->count("token:stored"), 1u);
    // Status 10 marks the account as being cancelled. The server has accepted the token, yet the
    // game is told nothing until the player has answered the dialog.
    operations->accept({{"user_status", Value(10)}, {"id", Value("r1")}});
    ASSERT_NE(find("QLDialogBox UILabel[text=\"取消账号注销\"]"), nullptr);
    EXPECT_TRUE(game->heard.empty());
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"退出\"]"));
    EXPECT_EQ(game->heard, (std::vector<std::string>{"logout:1"}));
    EXPECT_EQ(operations->count("logout"), 1u);
    EXPECT_FALSE(manager()->isMessageTimerRunning());
}

TEST_F(LoginFlowTest, ConfirmingTheWithdrawalGoesOnWithTheLogin) {
    QLUserInfo::instance().setToken(std::string("stored"));
    // Bound already: no binding card.
    QLUserInfo::instance().setPhoneNumber(std::string("13800138000"));
    manager()->login();
    operations->accept({{"user_status", Value(10)}, {"id", Value("r1")}});
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确认登录\"]"));
    EXPECT_EQ(operations->count("withdraw:0"), 1u);
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login"}));
}

TEST_F(LoginFlowTest, ACompletedLoginReachesTheGameOnceAfterTheBannerAndTheTimers) {
    QLUserInfo::instance().setToken(std::string("stored"));
    QLUserInfo::instance().setPhoneNumber(std::nullopt);
    // Verified already: no real-name card even when the server asks for one.
    QLUserInfo& user = QLUserInfo::instance();
    user.idCardAuth = 1;
    user.enableIdCardAuth = 1;
    user.forceIdCardAuth = 1;
    // This player has no phone number, so the flag is off to keep the binding card from coming
    // between the login and the game.
    user.setShowBandPhone(false);
    manager()->login();
    operations->accept({{"id", Value("r1")}, {"user_status", Value(0)}});
    ASSERT_EQ(game->heard, (std::vector<std::string>{"login"}));
    // Both values were noted at the moment the game heard of the login, so they prove the order:
    // the banner and the timer were already there.
    EXPECT_TRUE(game->bannerShownAtLogin);
    EXPECT_TRUE(game->timerRunningAtLogin);
    EXPECT_EQ(game->appId, "100");
    EXPECT_EQ(game->results.front().at("id").toString(), "r1");
    // Without a phone number the banner greets the player by the id of the answer.
    EXPECT_EQ(manager()->getLastBanner()->getInfoLab().getText(), "r1,欢迎您回来");
    EXPECT_FALSE(manager()->hasBackView());
    EXPECT_FALSE(QLAntiAddiction::shareIns().isReporting());
}

TEST_F(LoginFlowTest, TheMessageCheckRunsAtOnceAndEveryFiveMinutesEvenAfterASecondLogin) {
    manager()->loginSuccessAndSendToSdkInterface(Value(ValueMap{{"ret", Value(0)}}));
    ASSERT_TRUE(pump().until([&] { return userCentreRequests().size() >= 1; }));
    // A second completed login without a logout replaces the timer instead of adding one.
    manager()->loginSuccessAndSendToSdkInterface(Value(ValueMap{{"ret", Value(0)}}));
    advance(QLUIManager::kMessageCheckSeconds);
    // Two logins make two checks at once, and the one timer left adds a third. Had the first timer
    // kept running, this would read 4.
    EXPECT_EQ(settledCount(true, kCentrePath), 3u);
    manager()->logoutGame();
    advance(QLUIManager::kMessageCheckSeconds);
    // The logout stops the timer, so another full interval adds nothing.
    EXPECT_EQ(settledCount(true, kCentrePath), 3u);
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login", "login", "logout:1"}));
}

TEST_F(LoginFlowTest, ReLoginShowsTheChoiceAgainAndTellsTheGameNothing) {
    QLUserInfo::instance().enableOnlineLimit = 1;
    manager()->loginSuccessAndSendToSdkInterface(Value(ValueMap{{"ret", Value(0)}}));
    EXPECT_TRUE(QLAntiAddiction::shareIns().isReporting());
    // The game was told of the login above; that is cleared so that anything found afterwards can
    // only come from reLogin.
    game->heard.clear();
    manager()->reLogin();
    EXPECT_TRUE(game->heard.empty());
    EXPECT_FALSE(QLAntiAddiction::shareIns().isReporting());
    EXPECT_NE(find("QLLoginView"), nullptr);
}

TEST_F(LoginFlowTest, TheBannerShowsThePhoneNumberAndItsButtonLogsOut) {
    QLUserInfo::instance().setPhoneNumber(std::string("13800138000"));
    manager()->loginSuccessAndSendToSdkInterface(Value(ValueMap{{"ret", Value(0)}, {"id", Value("r1")}}));
    auto banner = manager()->getLastBanner();
    // The answer holds an id as well, but the phone number goes before it.
    EXPECT_EQ(banner->getInfoLab().getText(), "13800138000,欢迎您回来");
    ASSERT_TRUE(tap("QLBannerView UIButton[title=\"切换账号\"]"));
    EXPECT_EQ(banner->getSuperview(), nullptr);
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login", "logout:1"}));
}

// Without operations of the test's own the facade connects the view model's, so a login
// on the SDK's screens reaches the server.
TEST_F(LoginFlowTest, TheFacadesLoginsReachTheServerThroughTheViewModel) {
    manager()->setOperations(nullptr);
    // A player who needs neither the real-name nor the binding card.
    scriptSdk("/login/100", 200,
              R"({"ret":0,"msg":"ok","token":"server-issued","userID":"u1","wrenID":"w1","id":"r1",)"
              R"("accountType":1,"user_status":0,"phoneNumber":"13800138000","idCardAuth":1})",
              "application/json");
    // With a stored token the login goes to the server and shows no card. After loginOut the token
    // is gone, so the same call further down brings up the card.
    QLUserInfo::instance().setToken(std::string(kToken));
    QuillanePort::instance()->login();
    ASSERT_TRUE(pump().until([&] { return !game->heard.empty(); }));
    EXPECT_EQ(settledCount(false, "/login/100"), 1u);
    QuillanePort::instance()->loginOut();
    EXPECT_EQ(QLUserInfo::instance().getToken().value_or(""), "");
    EXPECT_EQ(game->heard, (std::vector<std::string>{"login", "logout:1"}));

    QuillanePort::instance()->login();
    // A raw pointer keeps nothing alive, so it is good only while the manager holds the card.
    QLLoginView* card = manager()->loginView().get();
    ASSERT_NE(find("QLTransluctView QLLoginView"), nullptr);
    host::UiDriver::type(card->getSmsCV().getTf(), "13800138000");
    host::UiDriver::tap(card->getCodeBtn());
    // The code's request and the count's own requests run side by side on a loaded machine,
    // so the count is read until the code's request is in (ten seconds at most).
    EXPECT_TRUE(pump().until([&] { return settledCount(false, "/sendSMS/100") == 1u; }))
        << settledCount(false, "/sendSMS/100") << " code requests";
}

}  // namespace
}  // namespace sdk
}  // namespace kite
