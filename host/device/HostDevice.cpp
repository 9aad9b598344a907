/*
 * Provides the process-wide device record and reads its machine name from uname, giving an empty
 * text on failure.
 */
#include "host/device/HostDevice.h"

#include <sys/utsname.h>

namespace kite {
namespace host {

HostDevice& HostDevice::getInstance() {
    static HostDevice device;
    return device;
}

std::string HostDevice::getMachine() const {
    struct utsname record {};
    if (uname(&record) != 0) return std::string();
    return record.machine;
}

// An end without a begin leaves the count at zero.
void HostDevice::endGeneratingOrientationNotifications() {
    if (_orientationNotifications > 0) --_orientationNotifications;
}

}  // namespace host
}  // namespace kite
