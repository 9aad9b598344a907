#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/Value.h"
#include "publisher-sdk/facade/QLCarrierPageSettings.h"

namespace kite {
namespace host {
class Window;
}
}  // namespace kite

namespace kite {
namespace sdk {

// Stands in for the carrier's one-click login client: it keeps the app id it was
// registered with (and the key, never logged) for the login flow.
class QLCarrierLoginClient {
public:
    static QLCarrierLoginClient& getShared();

    void registerAppId(const std::string& appId, const std::string& appKey);
    bool isRegistered() const;
    std::string getAppId() const;

    using Completion = std::function<void(const ValueMap& result)>;
    static constexpr const char* kSuccessCode = "103000";
    static constexpr const char* kPageShownCode = "200087";

    // What the device offers: mobile data, the pre-fetch's result code and the token a login gives.
    void configure(bool mobileData, const std::string& prefetchCode, const std::string& token);
    // "networkType": bit 0 set when mobile data is on.
    ValueMap networkInfo() const;
    void setTimeoutInterval(double milliseconds);
    void getPhoneNumber(Completion completion);
    // Presents the authorisation page over the game, drawn from the settings: "200087" once
    // shown, "103000" with the token when its login button is tapped with the box ticked.
    void getAuthorization(const QLCarrierPageSettings& settings, Completion completion);
    void dismissPage();

private:
    QLCarrierLoginClient() = default;

    mutable std::mutex _mutex;
    bool _registered = false;
    std::string _appId;
    std::string _appKey;
    bool _mobileData = false;
    std::string _prefetchCode = kSuccessCode;
    std::string _token;
    double _timeoutMs = 0;
    std::shared_ptr<host::Window> _page;
};

}  // namespace sdk
}  // namespace kite
