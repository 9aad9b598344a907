/*
 * Checks URL parsing from a table: each text is parsed, its parts are joined into one line and
 * compared with the expected line, where an empty string means refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/websocket/WebSocketUrl.h"

namespace kite {
namespace host {
namespace {

struct UrlCase {
    const char* text;
    const char* parts;  // "secure host port resource hostHeader", or "" when refused
};

// An accepted URL starts with "ws " or "wss ", so it cannot be mistaken for a refusal.
std::string partsOf(const std::string& text) {
    const std::optional<WebSocketUrl> url = WebSocketUrl::parse(text);
    if (!url) return "";
    return std::string(url->secure ? "wss " : "ws ") + url->host + " " + std::to_string(url->port) + " " +
           url->resource + " " + url->hostHeader;
}

// The host header omits only the scheme's own default port: 443 under ws is kept. Fragments and
// user info are dropped, and a bare query gains a leading slash.
const UrlCase kUrls[] = {
    {"ws://example.com", "ws example.com 80 / example.com"},
    {"WSS://Example.com/chat?room=1#top", "wss Example.com 443 /chat?room=1 Example.com"},
    {"ws://127.0.0.1:8080?x", "ws 127.0.0.1 8080 /?x 127.0.0.1:8080"},
    {"wss://[::1]:9443/a", "wss ::1 9443 /a [::1]:9443"},
    {"ws://user:secret@host/", "ws host 80 / host"},
    {"ws://host:443/", "ws host 443 / host:443"},
    {"http://host/", ""},
    {"ws://", ""},
    {"ws://:80/", ""},
    {"ws://host:0/", ""},
    {"ws://host:65536/", ""},
    {"ws://host:8a/", ""},
    {"ws://[::1/", ""},
    {"ws://host/a b", ""},
    {"ws://host/\r\nX-Injected: 1", ""},
};

TEST(WebSocketUrl, PartsOfTheRequestOrRefusal) {
    for (const UrlCase& c : kUrls) EXPECT_EQ(partsOf(c.text), c.parts) << c.text;
}

}  // namespace
}  // namespace host
}  // namespace kite
