#pragma once

#include <mutex>
#include <string>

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

private:
    QLCarrierLoginClient() = default;

    mutable std::mutex _mutex;
    bool _registered = false;
    std::string _appId;
    std::string _appKey;
};

}  // namespace sdk
}  // namespace kite
