// WrenUtil as the game's scripts use it, with the SDK facade behind it talking to the SDK
// servers' fixture; the SDK's own login flow is played by calling the delegate methods.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/store/ReviewController.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLJson.h"
#include "shell/WrenUtil.h"
#include "tests/shell/support/ShellSdkTest.h"

namespace kite {
namespace testing {
namespace {

using Texts = std::vector<std::string>;

// Calls go in through script and answers come back into the script's own list, while the results
// the login flow would report are delivered by calling WrenUtil's delegate methods from C++.
class WrenUtilTest : public ShellScriptSdkTest {
protected:
    // The JSON is placed inside a single-quoted script literal, so the parameters must not contain
    // an apostrophe.
    std::string init() { return run("call('WrenUtil', 'init:', '" + parametersJson() + "')"); }
    static std::string run(const std::string& code) { return runScript(code); }

    // These are five of the six members script receives; the sixth, appId, is the second argument
    // of the delegate call. ret is a number here, so its change to text can be seen.
    static ValueMap loginAnswer() {
        return {{"ret", Value(0)},
                {"id", Value("r1")},
                {"userID", Value("u1")},
                {"wrenID", Value("w1")},
                {"token", Value(SdkServersTest::kToken)}};
    }
};

TEST_F(WrenUtilTest, InitStartsTheSdkAndMakesWrenUtilItsDelegate) {
    EXPECT_EQ(run("call('WrenUtil', 'isInited')"), "false");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(init(), "undefined");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The capture covers init alone, and the application key passed to it must not reach the log.
    EXPECT_EQ(log.find(kAppKey), std::string::npos) << log;
    EXPECT_EQ(run("call('WrenUtil', 'isInited')"), "true");
    EXPECT_EQ(run("call('WrenUtil', 'getChannelId')"), "7");
    EXPECT_EQ(sdk::QLSdkConfig::instance().appKey, kAppKey);
    EXPECT_EQ(sdk::QLSdkConfig::instance().adGameId, WrenUtil::kAdGameId);
    // The comparison is of the object itself, so results from the SDK come back to the same
    // WrenUtil the scripts talk to.
    EXPECT_EQ(sdk::QuillanePort::instance()->getDelegate(), WrenUtil::getInstance());
}

TEST_F(WrenUtilTest, LoginAnswersOnceWithTheSixMembers) {
    // Before init the call is dropped: no flow starts, and no answer is left over to disturb the
    // count below.
    run("call('WrenUtil', 'login:sCb:', 'answer', 'answer')");
    EXPECT_TRUE(flows->calls.empty()) << "no shared instance yet";
    EXPECT_EQ(init(), "undefined");
    run("call('WrenUtil', 'login:sCb:', 'answer', 'answer')");
    EXPECT_EQ(flows->calls, Texts{"login"});

    ::testing::internal::CaptureStderr();
    WrenUtil::getInstance()->QuillaneLoginWithResult(loginAnswer(), "100");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The ids may be logged, the token may not, though script does receive it.
    EXPECT_EQ(log.find(kToken), std::string::npos) << log;
    EXPECT_NE(log.find("ret 0, id r1, userID u1, wrenID w1"), std::string::npos) << log;
    // The callback is spent by the first result, so the repeated one adds nothing and the list
    // stays at one answer.
    WrenUtil::getInstance()->QuillaneLoginWithResult(loginAnswer(), "100");
    EXPECT_EQ(run("answers.length"), "1");
    // The keys are sorted before joining, so their order in the JSON does not matter. The number 0
    // has to arrive as the string "0", and appId as the "100" given to the delegate.
    EXPECT_EQ(run("var login = JSON.parse(answers[0]); Object.keys(login).sort().join() + ' ' + typeof login.ret"
                  " + ' ' + login.ret + ' ' + login.appId + ' ' + login.token"),
              std::string("appId,id,ret,token,userID,wrenID string 0 100 ") + kToken);
}

TEST_F(WrenUtilTest, LogoutAnswersOncePerLogin) {
    init();
    run("call('WrenUtil', 'login:sCb:', 'answer', 'answer')");
    // The first result answers with code 0 and uses up the callback, so the second is silent. Only
    // the new login below arms it again, and the failed logout then answers with code 1.
    WrenUtil::getInstance()->QuillaneLoginOutWithResult(true);
    WrenUtil::getInstance()->QuillaneLoginOutWithResult(true);
    run("call('WrenUtil', 'login:sCb:', 'answer', 'answer')");
    WrenUtil::getInstance()->QuillaneLoginOutWithResult(false);
    EXPECT_EQ(run("answers.join(' ')"), "{\"code\":0} {\"code\":1}");
    run("call('WrenUtil', 'loginOut')");
    // Results delivered by hand start no flow; the one logout comes from the script call.
    EXPECT_EQ(flows->calls, (Texts{"login", "login", "logoutGame"}));
}

TEST_F(WrenUtilTest, RoleReportsMapTheGamesOperationCodes) {
    init();
    // Five codes go in but only three requests come out, carrying 2, 3 and 5. The remaining two
    // codes send nothing.
    for (int opType : {3, 5, 2, 1, 4}) {
        run("call('WrenUtil', 'uploadGameRoleInfo:', '{\"opType\": " + std::to_string(opType) +
            ", \"roleID\": \"r-1\", \"roleName\": \"Ada\", \"serverID\": 12, \"serverName\": \"North\","
            " \"vipLv\": 3, \"amount\": 99, \"roleCreateTime\": \"1700000000\"}')");
    }
    // Text that cannot be parsed is dropped without a request, so the total below stays at three
    // reports and the marker.
    run("call('WrenUtil', 'uploadGameRoleInfo:', 'not json')");
    sdk::QuillanePort::instance()->uploadDeviceInfo();  // the marker: the reports came before it
    const std::vector<std::string> paths = waitForRequests(4);
    ASSERT_EQ(paths.size(), 4u);
    Texts opTypes;
    for (size_t i = 0; i < paths.size(); ++i) {
        // The index is shared with requestParameters(), so the marker is skipped in place rather
        // than removed from the list.
        if (paths[i] != kRolePath) continue;
        const ValueMap params = requestParameters(i);
        opTypes.push_back(params.at("opType").toString());
        EXPECT_EQ(params.at("roleName").toString(), "Ada");
        EXPECT_EQ(params.at("serverID").toString(), "12");
    }
    // Sorted because the codes are compared as a set, whatever order the reports arrived in.
    std::sort(opTypes.begin(), opTypes.end());
    EXPECT_EQ(opTypes, (Texts{"2", "3", "5"}));
    // The level and the amount are numbers in the script's JSON but are stored as text, as is the
    // server id, which was sent as "12" above.
    EXPECT_EQ(sdk::QLUserInfo::instance().roleVip, "3");
    EXPECT_EQ(sdk::QLUserInfo::instance().roleMoney, "99");
}

TEST_F(WrenUtilTest, PurchasesCarryTheOrderAsTexts) {
    // The price is a number here and must come out as the text "6" in the order handed to the
    // flow.
    const std::string order = "{\"productName\": \"Gems\", \"money\": 6, \"productID\": \"gems.6\","
                              " \"cpOrderID\": \"cp-1\", \"serverID\": \"s1\"}";
    // Without an instance the purchase is dropped, so the single order found later stems from the
    // second call.
    run("call('WrenUtil', 'pay:sCb:', '" + order + "', 'answer')");
    EXPECT_TRUE(flows->orders.empty()) << "no shared instance yet";
    init();
    run("call('WrenUtil', 'setCheckServer:', true)");
    ::testing::internal::CaptureStderr();
    run("call('WrenUtil', 'pay:sCb:', '" + order + "', 'answer')");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ios payinfo:{\"productName\""), std::string::npos) << log;
    ASSERT_EQ(flows->orders.size(), 1u);
    EXPECT_EQ(flows->orders[0].money, "6");
    EXPECT_EQ(flows->orders[0].productID, "gems.6");
    EXPECT_EQ(flows->orders[0].cpOrderID, "cp-1");
    // pay keeps the callback's name on the instance and does not call it here, as no purchase
    // result has come in.
    EXPECT_EQ(WrenUtil::getInstance()->sPayCb, "answer");
    EXPECT_TRUE(WrenUtil::getInstance()->getServiceStatus());
}

TEST_F(WrenUtilTest, UserCentreAndRatingPrompt) {
    const int before = host::ReviewController::getShared().getRequestCount();
    // init is not called in this test: unlike login and pay, these two calls work without it.
    run("call('WrenUtil', 'showUserCenter'); call('WrenUtil', 'showShopScore')");
    EXPECT_EQ(flows->calls, Texts{"showUserCenterInfoView"});
    EXPECT_EQ(host::ReviewController::getShared().getRequestCount(), before + 1);
}

}  // namespace
}  // namespace testing
}  // namespace kite
