#pragma once

#include <string>

namespace kite {
namespace sdk {

// The device id the SDK sends: its keychain UUID, or with another device-id type the
// stored "uid" (made once when missing).
class QLSdkDevice {
public:
    static constexpr const char* kUidKey = "uid";
    static std::string getDeviceId();
};

}  // namespace sdk
}  // namespace kite
