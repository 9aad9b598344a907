#pragma once

// The shell and the SDK facade against the SDK servers' fixture: a fresh installation and
// facade for each test, the network and the tracking answer under the test's control;
// ShellScriptSdkTest adds the script engine with the reflection bridge.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "publisher-sdk/config/QLParameterModel.h"
#include "publisher-sdk/facade/QLPurchaseFlows.h"
#include "publisher-sdk/facade/QLViewFlows.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"
#include "tests/shell/support/ShellScriptFixture.h"

namespace kite {
namespace testing {

// The view and purchase flows the facade hands its work to, noting each call.
class RecordingFlows : public sdk::QLViewFlows, public sdk::QLPurchaseFlows {
public:
    void login() override { calls.push_back("login"); }
    void logoutGame() override { calls.push_back("logoutGame"); }
    void showSetPasswordView() override { calls.push_back("showSetPasswordView"); }
    void showBandPhoneView() override { calls.push_back("showBandPhoneView"); }
    void showCancelAccountView() override { calls.push_back("showCancelAccountView"); }
    void showUserCenterInfoView(bool feedback) override {
        calls.push_back(feedback ? "showUserCenterInfoView feedback" : "showUserCenterInfoView");
    }
    void yidongTakeNum() override { calls.push_back("yidongTakeNum"); }
    void VMBuy(const sdk::QLOrderInfo& order) override {
        calls.push_back("VMBuy");
        orders.push_back(order);
    }
    void VNBuyHFive(const sdk::QLOrderInfo& order) override {
        calls.push_back("VNBuyHFive");
        orders.push_back(order);
    }
    void applicationDidEnterBackgroundAndCheckOrder() override { calls.push_back("background"); }
    void applicationWillEnterForegroundAndCheckOrder() override { calls.push_back("foreground"); }

    std::vector<std::string> calls;
    std::vector<sdk::QLOrderInfo> orders;
};

class ShellSdkTest : public SdkServersTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The game's parameters that reach the fixture's SDK server.
    sdk::QLParameterModel parameters() const;
    // The same as the JSON text script hands to WrenUtil's init:.
    std::string parametersJson() const;

    // The paths of the SDK server's requests so far.
    std::vector<std::string> requestPaths();
    // Waits until the server has seen `count` requests; their paths.
    std::vector<std::string> waitForRequests(size_t count);
    // The form parameters of request `index`.
    ValueMap requestParameters(size_t index);

    std::string configPath() const { return "/api/config/100/7"; }
    static constexpr const char* kRolePath = "/api/analytics/userLog/report/100";
    static constexpr const char* kDevicePath = "/api/other/device/report/100";
    static constexpr const char* kEventPath = "/api/log/100/7";

    std::shared_ptr<RecordingFlows> flows;
    std::string writable;
};

class ShellScriptSdkTest : public ShellSdkTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
};

}  // namespace testing
}  // namespace kite
