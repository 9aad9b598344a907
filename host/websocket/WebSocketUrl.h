#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kite {
namespace host {

// A ws: or wss: URL taken apart for the opening handshake.
struct WebSocketUrl {
    bool secure = false;
    std::string host;      // without the brackets of an IPv6 literal
    uint16_t port = 0;     // the scheme's default when the URL names none
    std::string resource;  // path and query, "/" at least
    std::string hostHeader;

    // None for another scheme, an empty host, a bad port or characters that would break
    // the request line (spaces, control characters).
    static std::optional<WebSocketUrl> parse(const std::string& text);
};

}  // namespace host
}  // namespace kite
