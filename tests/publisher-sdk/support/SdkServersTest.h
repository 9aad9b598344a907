#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "publisher-sdk/network/QLNetTransporter.h"
#include "tests/host/urlsession/support/SchedulerPump.h"
#include "tests/publisher-sdk/support/FixtureServer.h"
#include "tests/publisher-sdk/support/SdkScratch.h"

namespace kite {
namespace testing {

// A fresh installation talking to the SDK's servers of the fixture: the SDK server and
// the user centre over HTTPS (sdk.kite.test and uc.kite.test, certificates of a CA made
// for the suite), and the HTTP-DNS resolver. The host table sends both names to 127.0.0.1.
class SdkServersTest : public SdkScratch {
public:
    static constexpr const char* kAppKey = "app-key-5ecret";
    static constexpr const char* kDesKey = "k1teDes8";
    static constexpr const char* kUserCentreKey = "0123456789abcdef0123456789abcdef";
    static constexpr const char* kToken = "t0ken-of-the-player";

    // What one request's blocks received.
    struct Outcome {
        bool done = false;
        std::optional<Value> answer;
        bool failed = false;
        std::optional<int> errorCode;
    };
    using Call = std::function<void(sdk::QLNetTransporter::Success, sdk::QLNetTransporter::Failure)>;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // https://HOST:PORT + path, the port of the listener.
    std::string serverUrl(const std::string& path, const char* listener = "sdk", const char* host = "sdk.kite.test");

    // Blocks that fill the outcome; `wait` plays the main loop until they ran.
    static std::pair<sdk::QLNetTransporter::Success, sdk::QLNetTransporter::Failure> blocks(
        const std::shared_ptr<Outcome>& outcome);
    Outcome wait(const std::shared_ptr<Outcome>& outcome);
    Outcome post(const std::string& url, const ValueMap& parameters);
    // Starts a request with blocks of a new outcome and waits for them.
    Outcome call(const Call& request);

    // The requests each server recorded, oldest first.
    ValueVector sdkRequests();
    ValueVector userCentreRequests();
    // The next answers of a path: status, body, content type, location of a redirect, and
    // whether each answer closes its connection.
    void scriptSdk(const std::string& path, int status, const std::string& body, const std::string& type,
                   const std::string& location = "", bool closeConnection = false);
    void scriptUserCentre(const std::string& path, int status, const std::string& body, const std::string& type);
    // The resolver answers the name with the address, as "address-0".
    void resolve(const std::string& name, const std::string& address);

    static SchedulerPump& pump();
    static std::string tlsFolder;
    static bool certificatesMade;
    std::unique_ptr<FixtureServer> fixture;
};

}  // namespace testing
}  // namespace kite
