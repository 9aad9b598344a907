/*
 * Points the SDK at a local fixture server for each test and undoes that wiring afterwards.
 * Certificates are made once per suite; SetUp then starts the fixture with them, sends the test
 * host names to the loopback address, writes build settings that carry the fixture's ports and
 * fills the SDK singletons. A request goes through call, which ties two blocks to a fresh Outcome
 * and pumps the shared main loop until one of them ran. The script helpers set the fixture's
 * answers, so they come before the request they are meant for, and the recorded requests are read
 * after it.
 */
#include "tests/publisher-sdk/support/SdkServersTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/store/PaymentQueue.h"
#include "host/urlsession/TransportSettings.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/network/QLDnsServer.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "tests/publisher-sdk/support/TestCertificates.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace testing {

std::string SdkServersTest::tlsFolder;
bool SdkServersTest::certificatesMade = false;

// The pump is created on first use and never deleted, so its scheduler stays valid for whatever
// still refers to it while the process exits.
SchedulerPump& SdkServersTest::pump() {
    // One main loop for the whole binary: the SDK's shared session reports to the scheduler
    // it met first.
    static SchedulerPump* shared = new SchedulerPump();
    return *shared;
}

// A failed openssl run is only remembered here; SetUp asserts on it, so each test stops with that
// message before a server is started.
void SdkServersTest::SetUpTestSuite() {
    tlsFolder = kite::testing::makeScratchFolder("kite-tls");
    certificatesMade = TestCertificates::make(tlsFolder);
}

void SdkServersTest::TearDownTestSuite() { std::filesystem::remove_all(tlsFolder); }

void SdkServersTest::SetUp() {
    // The base goes first because folder, where the settings file is written below, comes from it.
    SdkScratch::SetUp();
    ASSERT_TRUE(certificatesMade) << "the openssl command could not make the test certificates";
    // The fixture gets the same keys the SDK is configured with below. Both ends must agree, so a
    // key changed in one place has to change in the other.
    fixture = std::make_unique<FixtureServer>(std::vector<std::string>{
        "--des-key", kDesKey, "--tls-dir", tlsFolder, "--app-key", kAppKey, "--uc-key", kUserCentreKey,
        "--receipt-key", host::PaymentQueue::kDefaultReceiptKey});
    ASSERT_TRUE(fixture->isRunning());
    host::UrlSessionConfiguration::setMainScheduler(pump().scheduler());
    host::TransportSettings& transport = host::TransportSettings::getShared();
    // The suite's own CA is in no system store; without this anchor the HTTPS connections to the
    // fixture would fail certificate verification.
    transport.setExtraTrustAnchorsFile(tlsFolder + "/ca.pem");
    transport.clearHosts();
    transport.addHost("sdk.kite.test", "127.0.0.1");
    transport.addHost("uc.kite.test", "127.0.0.1");
    transport.addHost("other.kite.test", "127.0.0.1");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before reload reads it.
    std::ofstream(folder + "/publisher-sdk.json")
        << "{\"dnsServer\": \"127.0.0.1:" << fixture->port("resolver") << "\", \"dnsDesKey\": \"" << kDesKey
        << "\", \"userCenterUrl\": \"https://uc.kite.test:" << fixture->port("uc") << "/\", \"userCenterKey\": \""
        << kUserCentreKey << "\"}";
    sdk::QLSdkBuildSettings::reload(folder);
    sdk::QLDnsServer::shareIns().setParameterWithDesKey(kDesKey, 7);
    // The DNS object is shared by all tests in the process, so an address cached by an earlier one
    // could otherwise answer here.
    sdk::QLDnsServer::shareIns().clearCache();
    sdk::QLSdkConfig& config = sdk::QLSdkConfig::instance();
    config.appKey = kAppKey;
    config.appID = "100";
    config.channelID = "7";
    config.urlDomain = "https://sdk.kite.test:" + std::to_string(fixture->port("sdk")) + "/";
    config.dnsDomain = "sdk.kite.test";
    config.setUa("KiteTest/1.0");
    config.adGameId = 0;
    config.reYunKey = "";
    sdk::QLUserInfo::instance().userID = "";
}

// GoogleTest runs this even when an ASSERT in SetUp failed, so fixture may still be null and must
// not be dereferenced here. The shared settings are put back because they outlive the test object.
void SdkServersTest::TearDown() {
    host::TransportSettings::getShared().clearHosts();
    host::TransportSettings::getShared().setExtraTrustAnchorsFile("");
    sdk::QLSdkConfig::instance().appKey.clear();
    sdk::QLDnsServer::shareIns().clearCache();
    sdk::QLSdkBuildSettings::reload(folder + "/none");
    fixture.reset();
    SdkScratch::TearDown();
}

std::string SdkServersTest::serverUrl(const std::string& path, const char* listener, const char* host) {
    return "https://" + std::string(host) + ":" + std::to_string(fixture->port(listener)) + path;
}

// Both blocks hold the outcome by shared pointer, so an answer that arrives after the waiter gave
// up still writes to a live object. done is set last, once the other fields are filled.
std::pair<sdk::QLNetTransporter::Success, sdk::QLNetTransporter::Failure> SdkServersTest::blocks(
    const std::shared_ptr<Outcome>& outcome) {
    return {[outcome](const Value& answer) {
                outcome->answer = answer;
                outcome->done = true;
            },
            [outcome](const host::UrlError* error) {
                outcome->failed = true;
                // A failure without an error object leaves errorCode empty while failed is still
                // true.
                if (error != nullptr) outcome->errorCode = error->getCodeValue();
                outcome->done = true;
            }};
}

// EXPECT is used because ASSERT cannot return from a function with a result. If the blocks never
// ran, the test is marked failed and the caller gets an outcome whose done is false.
SdkServersTest::Outcome SdkServersTest::wait(const std::shared_ptr<Outcome>& outcome) {
    EXPECT_TRUE(pump().until([&] { return outcome->done; }));
    return *outcome;
}

SdkServersTest::Outcome SdkServersTest::post(const std::string& url, const ValueMap& parameters) {
    return call([&](auto success, auto failure) {
        sdk::QLNetTransporter::postWithUrl(url, parameters, std::nullopt, success, failure);
    });
}

SdkServersTest::Outcome SdkServersTest::call(const Call& request) {
    auto outcome = std::make_shared<Outcome>();
    auto both = blocks(outcome);
    request(both.first, both.second);
    return wait(outcome);
}

// An answer that is not a list becomes an empty vector, so callers can count and index without
// checking the type.
ValueVector SdkServersTest::sdkRequests() {
    const Value recorded = fixture->controlJson("/sdk-requests");
    return recorded.getType() == Value::Type::VECTOR ? recorded.getVector() : ValueVector();
}

ValueVector SdkServersTest::userCentreRequests() {
    const Value recorded = fixture->controlJson("/uc-requests");
    return recorded.getType() == Value::Type::VECTOR ? recorded.getVector() : ValueVector();
}

// Each text value is encoded because a body containing & or = would otherwise be split into
// further query parameters. The close parameter is left out entirely unless asked for.
void SdkServersTest::scriptSdk(const std::string& path, int status, const std::string& body, const std::string& type,
                               const std::string& location, bool closeConnection) {
    fixture->control("/sdk-script?path=" + FixtureServer::encode(path) + "&status=" + std::to_string(status) +
                     "&body=" + FixtureServer::encode(body) + "&type=" + FixtureServer::encode(type) +
                     "&location=" + FixtureServer::encode(location) + (closeConnection ? "&close=1" : ""));
}

void SdkServersTest::scriptUserCentre(const std::string& path, int status, const std::string& body,
                                      const std::string& type) {
    fixture->control("/uc-script?path=" + FixtureServer::encode(path) + "&status=" + std::to_string(status) +
                     "&body=" + FixtureServer::encode(body) + "&type=" + FixtureServer::encode(type));
}

void SdkServersTest::resolve(const std::string& name, const std::string& address) {
    fixture->control("/script?host=" + FixtureServer::encode(name) + "&answer=" + FixtureServer::encode(address + "-0"));
}

}  // namespace testing
}  // namespace kite
