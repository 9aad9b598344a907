#include "publisher-sdk/facade/QLCarrierLoginClient.h"

namespace kite {
namespace sdk {

QLCarrierLoginClient& QLCarrierLoginClient::getShared() {
    static QLCarrierLoginClient client;
    return client;
}

void QLCarrierLoginClient::registerAppId(const std::string& appId, const std::string& appKey) {
    std::lock_guard<std::mutex> lock(_mutex);
    _registered = true;
    _appId = appId;
    _appKey = appKey;
}

bool QLCarrierLoginClient::isRegistered() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _registered;
}

std::string QLCarrierLoginClient::getAppId() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _appId;
}

}  // namespace sdk
}  // namespace kite
