// The SDK facade against the SDK servers' fixture: the start-up requests and the network,
// the configuration answer, role reports and their delegate, and what it hands on.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/app/Bundle.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/runtime/ClassRegistry.h"
#include "host/store/ReviewController.h"
#include "host/ui/TextField.h"
#include "host/ui/Window.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QLAttributionClient.h"
#include "publisher-sdk/facade/QLCarrierLoginClient.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/flow/QLUIManager.h"
#include "publisher-sdk/purchase/AppleOrderMgr.h"
#include "publisher-sdk/network/QLDnsServer.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLJson.h"
#include "tests/shell/support/ShellSdkTest.h"

namespace kite {
namespace testing {
namespace {

using host::ReachabilityMonitor;
using sdk::QLSdkConfig;
using sdk::QuillanePort;
using Paths = std::vector<std::string>;

// A delegate that hears role results.
class RoleListener : public sdk::QuillaneDelegate {
public:
    // Results are kept in order of arrival, so a test can wait for a given count and then compare
    // the whole sequence.
    void QuillaneUploadGameRoleWithResult(bool success) override { results.push_back(success); }
    std::vector<bool> results;
};

// A delegate that implements the login callbacks only.
class LoginOnly : public sdk::QuillaneDelegate {
public:
    // The role callback is left to the base class, so a role report made with this delegate has to
    // go out without anyone hearing its result.
    void QuillaneLoginOutWithResult(bool) override {}
};

// The facade, the SDK configuration and the network monitor are process-wide objects, so each test
// first puts the state it depends on into a known condition instead of expecting fresh ones.
class QuillanePortTest : public ShellSdkTest {
protected:
    // Looked up on each call rather than kept in a member, so that a test which destroys the
    // instance does not go on using the old one.
    std::shared_ptr<QuillanePort> port() { return QuillanePort::instance(); }

    // Starts the SDK and waits until the user agent was read and monitoring began.
    void start() {
        const sdk::QLParameterModel model = parameters();
        // The configuration outlives a test. Without clearing the agent, one left by an earlier
        // start would end the wait below at once.
        QLSdkConfig::instance().setUa("");
        port()->initSDKWithModel(&model);
        // A failed ASSERT in a helper returns only from the helper, so the calling test still runs
        // on after a timeout here.
        ASSERT_TRUE(pump().until([] { return !QLSdkConfig::instance().getUa().empty(); }));
    }

    // A request of our own, so that what the facade sent before it has arrived too.
    Paths afterMarker(size_t expected) {
        // The expected count is cumulative for the test and includes this marker: afterMarker(1)
        // means nothing was sent before it, and afterMarker(5) returns the four earlier paths. A
        // request too many would take the marker's place at the end and fail the check on the last
        // path.
        port()->uploadDeviceInfo();
        Paths paths = waitForRequests(expected);
        EXPECT_EQ(paths.back(), kDevicePath);
        paths.pop_back();
        return paths;
    }
};

// Two conditions are taken apart here: the user agent is already known after start(), yet nothing
// is sent until the monitor reports a network. The set then goes out once only, whatever the
// network does later.
TEST_F(QuillanePortTest, StartUpRequestsWaitForTheFirstReachableNetwork) {
    start();
    EXPECT_NE(QLSdkConfig::instance().getUa().find("iPhone OS 15_0"), std::string::npos)
        << QLSdkConfig::instance().getUa();
    EXPECT_TRUE(afterMarker(1).empty());
    EXPECT_FALSE(port()->isInitUploaded());

    // The flag is checked right after this call without pumping, so it has to be set while the
    // status change is being handled, before any server has answered.
    ReachabilityMonitor::getShared().changeStatus(ReachabilityMonitor::Status::ReachableViaWiFi);
    EXPECT_TRUE(port()->isInitUploaded());
    // Four is the earlier marker plus the three start-up requests.
    Paths sent = waitForRequests(4);
    sent.erase(sent.begin());  // the marker
    // The order among the three is not part of the contract, so they are sorted, and the expected
    // list must be written in sorted order too.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Paths{kRolePath, configPath(), kDevicePath}));
    // requestParameters() counts in order of arrival, not in the sorted order of the list above.
    // Index 0 is the marker, so the start-up requests are 1 to 3.
    for (size_t i = 1; i < 4; ++i) {
        const ValueMap params = requestParameters(i);
        // Only a request that carries an operation type is checked; the others are passed over,
        // since at() would throw for a missing member.
        if (params.count("opType") == 0) continue;
        EXPECT_EQ(params.at("opType").toString(), "6");
        EXPECT_EQ(params.at("id").toString(), "0");
    }
    EXPECT_EQ(flows->calls, Paths{"yidongTakeNum"});

    // Losing the network, regaining it by another kind and initialising a second time are the
    // three events that could repeat the start-up work.
    ReachabilityMonitor::getShared().changeStatus(ReachabilityMonitor::Status::NotReachable);
    ReachabilityMonitor::getShared().changeStatus(ReachabilityMonitor::Status::ReachableViaWWAN);
    const sdk::QLParameterModel again = parameters();
    port()->initSDKWithModel(&again);
    // Lets any work those events queued run before the marker is sent, so that a repeated request
    // would be counted.
    pump().settle();
    // One marker, three start-up requests and the new marker make five; the helper drops the last
    // and leaves four.
    EXPECT_EQ(afterMarker(5).size(), 4u);
    EXPECT_EQ(flows->calls, Paths{"yidongTakeNum"});
}

// The web view answers on the main thread while the request queue reads the agent for the
// requests already handed to it.
TEST_F(QuillanePortTest, TheUserAgentMayArriveWhileRequestsAreBeingPrepared) {
    for (int i = 0; i < 20; ++i) {
        port()->uploadDeviceInfo();
        // The padding makes each agent at least 74 characters long, more than common std::string
        // implementations hold inline. An assignment that overlapped a read on the request queue
        // would therefore replace heap storage under the reader.
        QLSdkConfig::instance().setUa("KiteTest/" + std::to_string(i) + std::string(64, 'x'));
    }
    EXPECT_EQ(waitForRequests(20).size(), 20u);
}

TEST_F(QuillanePortTest, StartingCopiesTheParametersAndStartsTheClients) {
    sdk::QLParameterModel model = parameters();
    model.reYunEnabled = true;
    model.reYunKey = "attribution-key";
    model.reYunLogEnabled = true;
    model.adGameId = 36;
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the settings are reloaded. The reload must come before the start, which passes these values
    // on to the DNS server object.
    std::ofstream(folder + "/publisher-sdk.json") << "{\"dnsDesKey\": \"D3sK3y00\", \"dnsClientId\": 42}";
    sdk::QLSdkBuildSettings::reload(folder);
    ::testing::internal::CaptureStderr();
    // Only the start runs inside the capture, so the log examined below holds what initialising
    // wrote and nothing from the setup.
    port()->initSDKWithModel(&model);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Neither key may appear in the log, even though the model has just switched attribution
    // logging on.
    EXPECT_EQ(log.find("attribution-key"), std::string::npos) << log;
    EXPECT_EQ(log.find(kAppKey), std::string::npos) << log;
    EXPECT_EQ(QLSdkConfig::instance().adGameId, 36);
    EXPECT_EQ(QLSdkConfig::instance().reYunKey, "attribution-key");
    EXPECT_EQ(sdk::QLDnsServer::shareIns().getDesKey(), "D3sK3y00");
    EXPECT_EQ(sdk::QLDnsServer::shareIns().getClientId(), 42);
    EXPECT_TRUE(sdk::QLAttributionClient::getShared().isStarted());
    EXPECT_EQ(sdk::QLAttributionClient::getShared().getChannelId(), "_default_");
    EXPECT_EQ(sdk::QLCarrierLoginClient::getShared().getAppId(), "carrier-app");
    // Two calls must give the same id; one made up afresh each time would fail here.
    EXPECT_EQ(port()->Ql_GetCurrentDeviceId(), port()->Ql_GetCurrentDeviceId());
    EXPECT_FALSE(port()->Ql_GetCurrentDeviceId().empty());
    // A null model is ignored, and the configuration copied by the earlier start stays as it was.
    port()->initSDKWithModel(nullptr);
    EXPECT_EQ(QLSdkConfig::instance().reYunKey, "attribution-key");
}

// The device the game folder describes: the carrier's one-click login and the attribution
// client's device id come from "host.json" when the SDK starts.
TEST_F(QuillanePortTest, StartingReadsTheDeviceTheGameFolderDescribes) {
    sdk::QLCarrierLoginClient& carrier = sdk::QLCarrierLoginClient::getShared();
    // The carrier client is shared, so it is first set to no mobile data and no token. What is
    // seen after the start can then only come from the file.
    carrier.configure(false, sdk::QLCarrierLoginClient::kSuccessCode, "");
    const std::string bundle = host::Bundle::getMain().getResourcePath();
    // The folder has to be in place before the start, which is when the file is read. The former
    // path is put back straight afterwards because the main bundle is shared by the whole process.
    host::Bundle::getMain().setResourcePath(folder);
    std::ofstream(folder + "/host.json") << R"({"carrierLogin": {"mobileData": true, "prefetch": "200022",)"
                                         << R"( "token": "carrier-token"}, "attributionDeviceId": "adid-7"})";
    const sdk::QLParameterModel model = parameters();
    port()->initSDKWithModel(&model);
    host::Bundle::getMain().setResourcePath(bundle);
    EXPECT_EQ(carrier.networkInfo().at("networkType").toInt(), 1);
    std::string prefetched;
    // The result is compared directly after the call, without pumping, so the callback must run
    // before getPhoneNumber() returns. That also keeps the captured local alive for it.
    carrier.getPhoneNumber([&](const ValueMap& result) { prefetched = result.at("resultCode").toString(); });
    EXPECT_EQ(prefetched, "200022");
    EXPECT_EQ(port()->Ql_GetCurrentDeviceId(), "adid-7");
    // The carrier client and the attribution client outlive the test, so what the file gave them
    // is cleared for the tests that follow.
    carrier.configure(false, sdk::QLCarrierLoginClient::kSuccessCode, "");
    sdk::QLAttributionClient::getShared().setDeviceId("");
}

// The answers are applied directly, without a server, so each row is judged on its own. The value
// set beforehand is part of the row because a refused answer must leave it alone.
TEST_F(QuillanePortTest, TheConfigurationAnswerSwitchesHttpDns) {
    struct Case {
        const char* answer;
        bool before;
        bool after;
    };
    // With ret 0 the switch follows useHttpdns: 1 turns it on, while 2 or a missing member turns
    // it off. With any other ret shown here the member is ignored and the old value stays, whether
    // that was on or off.
    const Case cases[] = {
        {R"({"ret":0,"useHttpdns":1})", false, true},
        {R"({"ret":0,"useHttpdns":2})", true, false},
        {R"({"ret":0})", true, false},
        {R"({"ret":3,"useHttpdns":1})", false, false},
        {R"({"ret":3,"useHttpdns":2})", true, true},
    };
    for (const Case& c : cases) {
        QLSdkConfig::instance().setDnsEnable(c.before);
        QuillanePort::applySdkConfiguration(*sdk::QLJson::parse(c.answer));
        EXPECT_EQ(port()->getDnsSta(), c.after) << c.answer;
    }
    port()->switchDns(true);
    EXPECT_TRUE(QLSdkConfig::instance().getDnsEnable());
}

TEST_F(QuillanePortTest, TheServersConfigurationReachesTheSdk) {
    scriptSdk(configPath(), 200,
              R"({"ret":0,"msg":"ok","enableGuestQuickLogin":false,"enableMobileQuickLogin":true,"useHttpdns":1})",
              "application/json");
    // The network is reachable from the outset, so no later status change is needed to send the
    // configuration request. The answer is scripted first, because that request goes out during
    // the start.
    ReachabilityMonitor::getShared().setStartStatus(ReachabilityMonitor::Status::ReachableViaWiFi);
    start();
    // Only this value is waited for. The two read after it must have been set by the time the pump
    // returns.
    EXPECT_TRUE(pump().until([] { return QLSdkConfig::instance().oneKeyEnable; }));
    EXPECT_FALSE(QLSdkConfig::instance().quickEnable);
    EXPECT_TRUE(QLSdkConfig::instance().getDnsEnable());
}

TEST_F(QuillanePortTest, RoleReportsTellTheDelegateAndReachTheServerWithoutIt) {
    auto listener = std::make_shared<RoleListener>();
    // The facade takes the delegate as a weak pointer, so the test has to hold the listener itself
    // for as long as results are due.
    port()->setDelegate(listener);
    sdk::QLGameRole role;
    role.opType = 5;
    role.roleID = "r-9";
    role.serverID = "s-2";
    port()->uploadGameRoleInfo(role);
    ASSERT_TRUE(pump().until([&] { return listener->results.size() == 1; }));
    // The report also updates the stored user: the role id is copied, and the server id is kept as
    // the zone id.
    EXPECT_EQ(sdk::QLUserInfo::instance().roleId, "r-9");
    EXPECT_EQ(sdk::QLUserInfo::instance().zoneId, "s-2");
    // The HTTP status stays 200, so the false result comes from ret in the body and not from a
    // transport error.
    scriptSdk(kRolePath, 200, R"({"ret":1,"msg":"no"})", "application/json");
    port()->uploadGameRoleInfo(role);
    ASSERT_TRUE(pump().until([&] { return listener->results.size() == 2; }));
    EXPECT_EQ(listener->results, (std::vector<bool>{true, false}));

    auto loginOnly = std::make_shared<LoginOnly>();
    port()->setDelegate(loginOnly);
    port()->uploadGameRoleInfo(role);
    // Two reports have arrived already, so the third path belongs to the one made with the
    // delegate that has no role callback.
    EXPECT_EQ(waitForRequests(3).back(), kRolePath);
    // An empty weak pointer removes the delegate; the fourth report must still be sent.
    port()->setDelegate(std::weak_ptr<sdk::QuillaneDelegate>());
    port()->uploadGameRoleInfo(role);
    EXPECT_EQ(waitForRequests(4).back(), kRolePath);
}

TEST_F(QuillanePortTest, ViewsPurchasesAndTheLifeCycleGoToTheirFlows) {
    port()->login();
    port()->showSetPasswordView();
    port()->showBandPhoneView();
    port()->showCancelAccountView();
    port()->showUserCenterInfoView();
    port()->showUserFeedbackView();
    port()->loginOut();
    sdk::QLOrderInfo order;
    port()->payWithOrderInfo(order);
    port()->payHFiveWithOrderInfo(order);
    // As the application delegate reaches the facade: by name, through the class runtime.
    host::RuntimeObjectPtr facade =
        host::ClassRegistry::getInstance().findClass("QuillanePort")->findClassMethod("instance")->invoke({}).getObject();
    // Lookup by name has to give the very object that port() returns, otherwise the selectors
    // below would act on another facade.
    ASSERT_EQ(facade, port());
    facade->performSelector("applicationDidEnterBackground:", {host::RuntimeValue()});
    facade->performSelector("applicationWillEnterForeground:", {host::RuntimeValue()});
    // The runtime call takes one value per colon in the selector, hence three here. The URL is
    // accepted but leaves no entry in the list of flow calls.
    EXPECT_TRUE(facade->performSelector("application:openURL:options:",
                                        {host::RuntimeValue(), host::RuntimeValue("kite://any"), host::RuntimeValue()})
                    .toBool());
    // The feedback view has no flow of its own: it goes through the user centre with a "feedback"
    // argument.
    EXPECT_EQ(flows->calls, (Paths{"login", "showSetPasswordView", "showBandPhoneView", "showCancelAccountView",
                                   "showUserCenterInfoView", "showUserCenterInfoView feedback", "logoutGame", "VMBuy",
                                   "VNBuyHFive", "background", "foreground"}));
    EXPECT_EQ(waitForRequests(1).front(), kEventPath);
}

// Without flows of a test's own, the facade's work reaches the SDK's view manager (the
// start-up pre-fetch) and the view model's purchase manager (the life cycle).
TEST_F(QuillanePortTest, ByDefaultTheViewManagerAndThePurchaseManagerDoTheWork) {
    // Destroying both objects drops the flows the fixture put in, so the next call to port() works
    // with the defaults.
    QuillanePort::destroyInstance();
    sdk::QLUIManager::destroyInstance();
    // The pre-fetch needs mobile data at the carrier client, which is switched on before the start
    // and off again at the end.
    sdk::QLCarrierLoginClient::getShared().configure(true, sdk::QLCarrierLoginClient::kSuccessCode, "");
    start();
    EXPECT_NE(sdk::QLUIManager::shareIns()->getOperations(), nullptr);
    // Starting alone takes no number; the flag turns only with the status change, and without
    // pumping in between.
    EXPECT_FALSE(sdk::QLUIManager::shareIns()->getIsTakeNum());
    ReachabilityMonitor::getShared().changeStatus(ReachabilityMonitor::Status::ReachableViaWiFi);
    EXPECT_TRUE(sdk::QLUIManager::shareIns()->getIsTakeNum());
    sdk::AppleOrderMgr& purchases = sdk::AppleOrderMgr::shareInstance();
    port()->applicationDidEnterBackground();
    // Entering the background opens a background task, and coming back must end it, which returns
    // the id to the invalid value.
    EXPECT_NE(purchases.backTask, sdk::AppleOrderMgr::kInvalidBackgroundTask);
    port()->applicationWillEnterForeground();
    EXPECT_EQ(purchases.backTask, sdk::AppleOrderMgr::kInvalidBackgroundTask);
    sdk::QLCarrierLoginClient::getShared().configure(false, sdk::QLCarrierLoginClient::kSuccessCode, "");
    sdk::QLUIManager::destroyInstance();
}

TEST_F(QuillanePortTest, RatingPromptVersionAndChannel) {
    host::ReviewController& review = host::ReviewController::getShared();
    auto window = std::make_shared<host::Window>(host::Rect{{0, 0}, {375, 667}});
    auto field = std::make_shared<host::TextField>(host::Rect{{20, 20}, {200, 40}});
    window->addSubview(field);
    window->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    // The review controller is shared with other tests, so requests are counted as a difference
    // from this value.
    const int before = review.getRequestCount();
    // While no prompt can be offered, nothing may be requested and the keyboard must stay where it
    // is.
    review.setOffered(false);
    port()->showScoreReview();
    EXPECT_EQ(review.getRequestCount(), before);
    EXPECT_TRUE(field->isFirstResponder());
    review.setOffered(true);
    port()->showScoreReview();
    EXPECT_EQ(review.getRequestCount(), before + 1);
    // The keyboard went away before the prompt.
    EXPECT_FALSE(field->isFirstResponder());

    // The reported version is fixed in the facade; changing the configured one must not alter it.
    QLSdkConfig::instance().setSdkVersion("9.9.9");
    EXPECT_EQ(port()->Ql_GetSDKCurrentShortVersion(), "3.7.0.i");
    EXPECT_EQ(QuillanePort::getChannelId(), "7");
}

}  // namespace
}  // namespace testing
}  // namespace kite
