#include "publisher-sdk/config/QuilaneSDKEventManager.h"

#include "publisher-sdk/device/QLAppInfo.h"
#include "publisher-sdk/device/QLDeviceInfo.h"

namespace kite {
namespace sdk {

ValueMap QuilaneSDKEventManager::Ql_infoWithEventName(const std::string& eventName) {
    ValueMap info;
    if (eventName.empty()) return info;
    info["EventName"] = Value(eventName);
    info["timestamp"] = Value(QLDeviceInfo::currentTimeStr());
    // "DeviceID" is the attribution-analytics client's, which this host does not run.
    info["AppVersion"] = Value(QLAppInfo::appVersion());
    info["OSVersion"] = Value(QLDeviceInfo::os_and_version());
    return info;
}

}  // namespace sdk
}  // namespace kite
