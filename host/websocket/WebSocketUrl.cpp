/*
 * Splits a ws or wss address into the host and port to connect to and the host header and resource
 * that the upgrade request carries. parse works from left to right, cutting off scheme, fragment,
 * path and user information before it separates host from port. Input it cannot accept yields
 * nullopt, without a reason.
 */
#include "host/websocket/WebSocketUrl.h"

#include <algorithm>
#include <cctype>

namespace kite {
namespace host {

namespace {

// The prefix must be in lower case, since the text alone is lowered. The size test comes first, so
// a text shorter than the prefix ends as false.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Matches space, control characters and DEL. A line break would otherwise end a request line
// early, as host and resource are copied into it. The unsigned cast keeps bytes from 0x80 up from
// counting as negative, and so as below 0x20.
bool hasUnsafeCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::optional<uint16_t> parsePort(const std::string& digits) {
    // Five digits reach 99999 at most, so the sum cannot overflow before the range check below.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<uint16_t>(value);
}

}  // namespace

std::optional<WebSocketUrl> WebSocketUrl::parse(const std::string& text) {
    WebSocketUrl url;
    size_t rest = 0;
    if (startsWithNoCase(text, "wss://")) {
        url.secure = true;
        rest = 6;
    } else if (startsWithNoCase(text, "ws://")) {
        rest = 5;
    } else {
        return std::nullopt;
    }
    if (hasUnsafeCharacter(text)) return std::nullopt;
    // A fragment never travels in the request.
    const std::string withoutFragment = text.substr(0, text.find('#'));
    // The search starts behind the scheme, whose own slashes would match otherwise.
    const size_t pathStart = withoutFragment.find_first_of("/?", rest);
    std::string authority = withoutFragment.substr(rest, pathStart == std::string::npos ? std::string::npos
                                                                                         : pathStart - rest);
    if (pathStart != std::string::npos) url.resource = withoutFragment.substr(pathStart);
    if (url.resource.empty() || url.resource[0] == '?') url.resource = "/" + url.resource;
    // User information is never sent; it is dropped with what precedes the host.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);

    std::string portText;
    // An IPv6 literal holds colons of its own, so the brackets mark where it ends. "[::1]:8080"
    // gives the host "::1" and the port text "8080".
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        url.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        const size_t colon = authority.rfind(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (url.host.empty()) return std::nullopt;
    const uint16_t defaultPort = url.secure ? 443 : 80;
    url.port = defaultPort;
    if (!portText.empty()) {
        std::optional<uint16_t> port = parsePort(portText);
        if (!port) return std::nullopt;
        url.port = *port;
    }
    const bool literalV6 = url.host.find(':') != std::string::npos;
    url.hostHeader = literalV6 ? "[" + url.host + "]" : url.host;
    if (url.port != defaultPort) url.hostHeader += ":" + std::to_string(url.port);
    return url;
}

}  // namespace host
}  // namespace kite
