/*
 * Creates the process's configuration object on first use and derives the policy page addresses
 * from its fields. The user agent is kept in memory under its own mutex, while the DNS switch and
 * the test UUID are read from the user defaults on every call.
 */
#include "publisher-sdk/config/QLSdkConfig.h"

#include "host/device/UserDefaults.h"
#include "host/device/Uuid.h"

namespace kite {
namespace sdk {

QLSdkConfig& QLSdkConfig::instance() {
    // Allocated and never deleted, so the object outlives static destruction at exit; initData has
    // run before any caller gets it.
    static QLSdkConfig* config = [] {
        auto* made = new QLSdkConfig();
        made->initData();
        return made;
    }();
    return *config;
}

void QLSdkConfig::initData() {
    quickEnable = true;
    oneKeyEnable = false;
}

// No separator follows urlDomain, so it must end with a slash: "base/", app "12" and channel "3"
// give "base/12/3/privacypolicy.html".
std::string QLSdkConfig::getPrivacyPolicy() const { return urlDomain + appID + "/" + channelID + "/privacypolicy.html"; }

std::string QLSdkConfig::getUserPolicy() const { return urlDomain + appID + "/" + channelID + "/termsofservice.html"; }

std::string QLSdkConfig::getAccountCancel() const { return urlDomain + "offline.html"; }

std::string QLSdkConfig::getUa() const {
    std::lock_guard<std::mutex> lock(_uaMutex);
    return _ua;
}

void QLSdkConfig::setUa(const std::string& agent) {
    std::lock_guard<std::mutex> lock(_uaMutex);
    _ua = agent;
}

bool QLSdkConfig::getDnsEnable() const {
    const Value stored = host::UserDefaults::getStandard().getValue(kDnsEnableKey);
    // A switch that was never stored counts as off.
    return !stored.isNull() && stored.toBool();
}

void QLSdkConfig::setDnsEnable(bool enabled) { host::UserDefaults::getStandard().setValue(kDnsEnableKey, Value(enabled)); }

std::string QLSdkConfig::getUuidForTest() const {
    host::UserDefaults& defaults = host::UserDefaults::getStandard();
    const Value stored = defaults.getValue(kTestUuidKey);
    // A missing, empty or non-text entry is replaced by a new UUID, which later calls then return
    // until changeUUID.
    if (stored.getType() == Value::Type::STRING && !stored.toString().empty()) return stored.toString();
    const std::string made = host::Uuid::make();
    defaults.setValue(kTestUuidKey, Value(made));
    return made;
}

void QLSdkConfig::changeUUID() { host::UserDefaults::getStandard().setValue(kTestUuidKey, Value(host::Uuid::make())); }

}  // namespace sdk
}  // namespace kite
