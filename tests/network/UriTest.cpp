// The URI parser on the texts the Socket.IO layer meets: every component, the rebuilt
// authority, and the texts it refuses.
#include <gtest/gtest.h>

#include <string>

#include "network/Uri.h"

namespace kite {
namespace network {
namespace {

// Parses URI texts and compares the parts the getters return with the expected ones, then repeats
// the check on very long input and on copies. Refused text must leave the parts empty and the port
// zero, so those rows are compared in full as well. The tests share only the table type and no
// state.
struct UriCase {
    const char* text;
    bool valid;
    bool secure;
    const char* scheme;
    const char* userName;
    const char* password;
    const char* host;
    // Zero when the port is absent, empty or written as 0. Larger numbers are reduced to sixteen
    // bits: 99999 gives 99999 - 65536 = 34463, and the thirty-digit one gives 65535.
    uint16_t port;
    // Put together from the parsed parts, not cut from the text, so host:0 becomes host and
    // [::1]:99999 becomes [::1]:34463.
    const char* authority;
    const char* path;
    const char* query;
    const char* fragment;
};

const UriCase kUris[] = {
    {"ws://chat.example.com:3000/socket.io/?x=1#top", true, false, "ws", "", "", "chat.example.com", 3000,
     "chat.example.com:3000", "/socket.io/", "x=1", "top"},
    {"WSS://Host.Example", true, true, "wss", "", "", "Host.Example", 0, "Host.Example", "", "", ""},
    {"HTTPS://a.b/p", true, true, "https", "", "", "a.b", 0, "a.b", "/p", "", ""},
    {"http://a.b/p", true, false, "http", "", "", "a.b", 0, "a.b", "/p", "", ""},
    {"localhost:8080", true, false, "", "", "", "localhost", 8080, "localhost:8080", "", "", ""},
    {"ws://user:secret@host:1/", true, false, "ws", "user", "secret", "host", 1, "user:secret@host:1", "/", "", ""},
    {"ws://:secret@host", true, false, "ws", "", "secret", "host", 0, ":secret@host", "", "", ""},
    {"ws://user@host", true, false, "ws", "user", "", "host", 0, "user@host", "", "", ""},
    {"ws://[::1]:99999/room", true, false, "ws", "", "", "[::1]", 34463, "[::1]:34463", "/room", "", ""},
    {"ws://host:0/a", true, false, "ws", "", "", "host", 0, "host", "/a", "", ""},
    {"ws://host:/a", true, false, "ws", "", "", "host", 0, "host", "/a", "", ""},
    {"ws://host:123456789012345678901234567890", true, false, "ws", "", "", "host", 65535, "host:65535", "", "", ""},
    {"mailto:someone", false, false, "", "", "", "", 0, "", "", "", ""},
    {"ws:x://y", true, false, "ws", "", "", "", 0, "", "x://y", "", ""},
    {"://nohost", false, false, "", "", "", "", 0, "", "", "", ""},
    {"", false, false, "", "", "", "", 0, "", "", "", ""},
    {"ws://a[b", false, false, "", "", "", "", 0, "", "", "", ""},
    {"ws://a@b@c", true, false, "ws", "a", "", "b@c", 0, "a@b@c", "", "", ""},
    {"ws://u:p:q@h:8/x", true, false, "ws", "u", "p:q", "h", 8, "u:p:q@h:8", "/x", "", ""},
    {"ws://u@[::1]:80", true, false, "ws", "u", "", "[::1]", 80, "u@[::1]:80", "", "", ""},
    // A line end in the path: no authority, the whole rest is the path.
    {"ws://h/a\nb", true, false, "ws", "", "", "", 0, "", "//h/a\nb", "", ""},
    {"ws://h#a\nb", false, false, "", "", "", "", 0, "", "", "", ""},
    {"ws://u:p@[v6", false, false, "", "", "", "", 0, "", "", "", ""},
    {"ws://a:b@c:x", false, false, "", "", "", "", 0, "", "", "", ""},
    {"ws://[::1]junk", false, false, "", "", "", "", 0, "", "", "", ""},
};

TEST(UriTest, SplitsEveryComponentAndRebuildsTheAuthority) {
    for (const UriCase& c : kUris) {
        const Uri uri = Uri::parse(c.text);
        EXPECT_EQ(uri.isValid(), c.valid) << c.text;
        EXPECT_EQ(uri.isSecure(), c.secure) << c.text;
        EXPECT_EQ(uri.getScheme(), c.scheme) << c.text;
        EXPECT_EQ(uri.getUserName(), c.userName) << c.text;
        EXPECT_EQ(uri.getPassword(), c.password) << c.text;
        EXPECT_EQ(uri.getHost(), c.host) << c.text;
        EXPECT_EQ(uri.getPort(), c.port) << c.text;
        EXPECT_EQ(uri.getAuthority(), c.authority) << c.text;
        EXPECT_EQ(uri.getPath(), c.path) << c.text;
        EXPECT_EQ(uri.getQuery(), c.query) << c.text;
        EXPECT_EQ(uri.getFragment(), c.fragment) << c.text;
        // The table has no column for this: its valid rows without an authority are those whose
        // path contains "//". A new row with a host and such a path would break the rule.
        EXPECT_EQ(uri.hasAuthority(), c.valid && std::string(c.path).find("//") == std::string::npos) << c.text;
    }
}

// A game may pass a long token in the query; every part of a long URL is read whole.
TEST(UriTest, ALongUrlIsSplitWhole) {
    // Six parts of this length make over 360,000 characters, so from the password on the parts end
    // beyond what a sixteen-bit offset can hold.
    const std::string part(60000, 'a');
    const Uri uri = Uri::parse("wss://" + part + ":" + part + "@" + part + ":443/" + part + "?" + part + "#" + part);
    ASSERT_TRUE(uri.isValid());
    EXPECT_EQ(uri.getUserName(), part);
    EXPECT_EQ(uri.getPassword(), part);
    EXPECT_EQ(uri.getHost(), part);
    EXPECT_EQ(uri.getPort(), 443);
    EXPECT_EQ(uri.getPath(), "/" + part);
    EXPECT_EQ(uri.getQuery(), part);
    EXPECT_EQ(uri.getFragment(), part);
}

TEST(UriTest, CopiesKeepEveryComponent) {
    const Uri original = Uri::parse("wss://u:p@h:9/x?q#f");
    // Built empty first so that the next line runs the assignment operator; initialising it from
    // the original would test the copy constructor twice.
    Uri assigned;
    assigned = original;
    for (const Uri& copy : {Uri(original), assigned}) {
        EXPECT_TRUE(copy.isSecure());
        EXPECT_EQ(copy.getAuthority(), "u:p@h:9");
        // The parts come without their separators: "/x", "q" and "f" join to "/xqf".
        EXPECT_EQ(copy.getPath() + copy.getQuery() + copy.getFragment(), "/xqf");
    }
}

}  // namespace
}  // namespace network
}  // namespace kite
