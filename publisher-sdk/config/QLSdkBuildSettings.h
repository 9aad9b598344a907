#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace sdk {

// The SDK's build settings, read from the game folder's "publisher-sdk.json"; each has a
// default of its own, used when the file or the value is missing or of the wrong type.
struct QLSdkBuildSettings {
    static constexpr const char* kFileName = "publisher-sdk.json";

    // The HTTP-DNS resolver, "host" or "host:port".
    std::string dnsServer = "119.29.29.29";
    // The DES key shared with the resolver.
    std::string dnsDesKey = "12345678";
    int32_t dnsClientId = 0;
    // Base URL of the user-centre server, ending with a slash, and its signing key.
    std::string userCenterUrl = "https://uc.kite.test/";
    std::string userCenterKey = "kite-user-centre";
    // The host of the SDK's production server.
    std::string productionHost = "sdk.kite.test";
    // The WAN-IP lookup service, "host[:port]"; none by default, so no lookup is sent.
    std::string wanIpHost;
    std::string promotionUrl = "https://sdk.kite.test/promotion.html";

    // The settings of the current game folder, read on first use.
    static const QLSdkBuildSettings& getShared();
    // Reads the file of that game folder again (a new game folder, tests).
    static void reload(const std::string& gameFolder);
    static QLSdkBuildSettings read(const std::string& path);
};

}  // namespace sdk
}  // namespace kite
