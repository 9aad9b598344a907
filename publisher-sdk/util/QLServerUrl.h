#pragma once

#include <string>

namespace kite {
namespace sdk {

// Addresses that arrive in server answers (pay pages, channel orders, redirects): the SDK
// posts to them or hands them to the system only when they are web addresses, so an
// answer cannot make it open another application's scheme or a local file.
class QLServerUrl {
public:
    // "http://" or "https://" (any letter case) followed by a host.
    static bool isWebAddress(const std::string& url);
    // Hands a web address to the system; anything else is refused with a log line that
    // names only what it was for.
    static bool openInSystem(const std::string& url, const char* purpose);
};

}  // namespace sdk
}  // namespace kite
