/*
 * Puts the shared host, SDK and file singletons into a known state around each test and reads back
 * what the SDK server fixture recorded. The base setup runs first and its teardown last, because
 * the settings here lie on top of what it prepares. The script variant keeps one engine for the
 * whole suite but defines its helpers again for each test. The request readers share one recorded
 * list, so a position in the paths is also the index for the parameters.
 */
#include "tests/shell/support/ShellSdkTest.h"

#include <filesystem>

#include "foundation/files/FileUtils.h"
#include "host/device/HostDevice.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/device/TrackingManager.h"
#include "host/runtime/ClassRegistry.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/facade/QuillanePort.h"
#include "publisher-sdk/util/QLJson.h"
#include "shell/ShellClasses.h"
#include "shell/WrenUtil.h"

namespace kite {
namespace testing {

using host::ReachabilityMonitor;

void ShellSdkTest::SetUpTestSuite() {
    SdkServersTest::SetUpTestSuite();
    registerShellClasses();
}

void ShellSdkTest::TearDownTestSuite() { SdkServersTest::TearDownTestSuite(); }

void ShellScriptSdkTest::SetUpTestSuite() {
    ShellSdkTest::SetUpTestSuite();
    ASSERT_TRUE(startBridgeEngine());
}

void ShellScriptSdkTest::TearDownTestSuite() {
    // The engine goes before the base suite is torn down, the reverse of the order they were
    // started in.
    se::ScriptEngine::getInstance()->cleanup();
    ShellSdkTest::TearDownTestSuite();
}

void ShellScriptSdkTest::SetUp() {
    ShellSdkTest::SetUp();
    ASSERT_TRUE(defineBridgeHelpers());
}

void ShellSdkTest::SetUp() {
    SdkServersTest::SetUp();
    writable = folder + "/writable/";
    std::filesystem::create_directories(writable);
    FileUtils::getInstance()->setWritablePath(writable);
    host::HostDevice::getInstance().setSystemVersion("15.0");
    host::TrackingManager::getShared().configure(host::TrackingManager::Status::Authorized, "");
    ReachabilityMonitor::getShared().setStartStatus(ReachabilityMonitor::Status::NotReachable);
    sdk::QLSdkConfig::instance().setDnsEnable(false);
    // One new object serves both interfaces, so its call list starts empty and keeps view and
    // purchase calls in their common order.
    flows = std::make_shared<RecordingFlows>();
    sdk::QuillanePort::instance()->setViewFlows(flows);
    sdk::QuillanePort::instance()->setPurchaseFlows(flows);
}

void ShellSdkTest::TearDown() {
    sdk::QuillanePort::destroyInstance();
    WrenUtil::destroyInstance();
    // These two singletons are not destroyed here, so what SetUp gave them would otherwise carry
    // over into the next test.
    ReachabilityMonitor::getShared().setStartStatus(std::nullopt);
    host::TrackingManager::getShared().configure(host::TrackingManager::Status::Denied, "");
    // The tracking answer comes on a thread of its own and is handed to the main loop.
    pump().settle();
    SdkServersTest::TearDown();
}

sdk::QLParameterModel ShellSdkTest::parameters() const {
    const sdk::QLSdkConfig& config = sdk::QLSdkConfig::instance();
    sdk::QLParameterModel model;
    // The 7 and 100 are also written out in the header's request paths, such as /api/config/100/7;
    // change them together.
    model.channelID = "7";
    model.appID = "100";
    model.appKey = kAppKey;
    model.urlDomain = config.urlDomain;
    model.dnsDomain = config.dnsDomain;
    model.TYRZSDKAPPID = "carrier-app";
    model.TYRZSDKAPPKEY = "carrier-key";
    return model;
}

std::string ShellSdkTest::parametersJson() const {
    const sdk::QLParameterModel model = parameters();
    // The channel is a JSON number here but the string "7" in the model. Values are joined in
    // without escaping, so they must hold no quotes or backslashes.
    return "{\"channelID\": 7, \"appID\": \"100\", \"appKey\": \"" + model.appKey + "\", \"urlDomain\": \"" +
           model.urlDomain + "\", \"dnsDomain\": \"" + model.dnsDomain +
           "\", \"reYunEnabled\": false, \"TYRZSDKAPPID\": \"carrier-app\", \"TYRZSDKAPPKEY\": \"carrier-key\"}";
}

std::vector<std::string> ShellSdkTest::requestPaths() {
    std::vector<std::string> paths;
    for (const Value& request : sdkRequests()) paths.push_back(request.getMap().at("path").toString());
    return paths;
}

std::vector<std::string> ShellSdkTest::waitForRequests(size_t count) {
    std::vector<std::string> paths;
    // Each poll refills paths, so the failure message and the result show the last state. A
    // timeout fails the test without stopping it and returns a shorter list; check its size before
    // indexing.
    EXPECT_TRUE(pump().until([&] {
        paths = requestPaths();
        return paths.size() >= count;
    })) << "only " << paths.size() << " of " << count << " requests";
    return paths;
}

ValueMap ShellSdkTest::requestParameters(size_t index) {
    const ValueVector recorded = sdkRequests();
    // An index past the end gives an empty map, the same as a request whose params are not a map.
    if (index >= recorded.size()) return {};
    const Value& params = recorded[index].getMap().at("params");
    return params.getType() == Value::Type::MAP ? params.getMap() : ValueMap();
}

}  // namespace testing
}  // namespace kite
