#include "publisher-sdk/device/QLSdkDevice.h"

#include "host/device/UserDefaults.h"
#include "host/device/Uuid.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/device/QLDeviceInfo.h"

namespace kite {
namespace sdk {

std::string QLSdkDevice::getDeviceId() {
    if (QLSdkConfig::instance().deviceIdType == 0) return QLDeviceInfo::uuid();
    host::UserDefaults& defaults = host::UserDefaults::getStandard();
    const Value stored = defaults.getValue(kUidKey);
    if (stored.getType() == Value::Type::STRING) return stored.toString();
    // No attribution-analytics client runs on this host, so it has no device id to offer.
    const std::string made = host::Uuid::make();
    defaults.setValue(kUidKey, Value(made));
    return made;
}

}  // namespace sdk
}  // namespace kite
