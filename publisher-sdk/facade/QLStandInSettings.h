#pragma once

#include <string>

namespace kite {
namespace sdk {

// What the game folder's "host.json" tells the SDK's stand-ins for outside clients about the
// device: "carrierLogin" {"mobileData", "prefetch" (the pre-fetch's result code), "token"}
// for the carrier one-click login and "attributionDeviceId" for the attribution client.
// Settings the file leaves out keep what the clients have.
class QLStandInSettings {
public:
    static void apply(const std::string& hostFile);
    // The game bundle's "host.json".
    static std::string bundleHostFile();
};

}  // namespace sdk
}  // namespace kite
