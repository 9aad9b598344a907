/*
 * Builds the client's upgrade request once, in the constructor, then judges the server's answer as
 * it arrives in pieces. feed gathers bytes until the blank line that ends the head and hands the
 * complete head to checkHead, which splits it into a header map and tests it. The key made at
 * construction ties both halves together: it goes out in the request, and its hash must come back
 * in the answer. No lock guards the gathered bytes, so calls to feed on one object must not
 * overlap.
 */
#include "host/websocket/WebSocketHandshake.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "foundation/Base64.h"

namespace kite {
namespace host {

namespace {

// Fixed by the WebSocket standard: the server appends the same text to the key, so changing a
// character here makes the accept check fail.
constexpr const char* kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string lowerCase(std::string text) {
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Sixteen bytes become 24 Base64 characters. RAND_bytes reports success as 1, so other results
// take the fallback.
std::string newKey() {
    unsigned char nonce[16];
    if (RAND_bytes(nonce, sizeof nonce) != 1) {
        // The key only proves that the server speaks the protocol; it is no secret.
        for (unsigned char& byte : nonce) byte = static_cast<unsigned char>(std::rand());
    }
    return base64Encode(nonce, sizeof nonce);
}

// Header names in lower case; repeated headers joined with ", ".
std::map<std::string, std::string> headersOf(const std::string& head, std::string* statusLine) {
    std::map<std::string, std::string> headers;
    size_t start = 0;
    bool first = true;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        // The head comes without its closing blank line, so its last line has no line end. Taking
        // the head's size here puts start past the end and finishes the loop.
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(start, end - start);
        start = end + 2;
        if (first) {
            *statusLine = line;
            first = false;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = lowerCase(trimmed(line.substr(0, colon)));
        const std::string value = trimmed(line.substr(colon + 1));
        std::string& slot = headers[name];
        // Two headers "Connection: keep-alive" and "Connection: Upgrade" become "keep-alive,
        // Upgrade", which listHasToken can split again. A header that is compared whole, such as
        // the accept value, no longer matches once it is repeated with a value.
        slot = slot.empty() ? value : slot + ", " + value;
    }
    return headers;
}

// Compares whole list elements, ignoring their case; token itself must be given in lower case. For
// "keep-alive, Upgrade" the first comma is at 10, so the second piece is " Upgrade", which matches
// "upgrade" once trimmed and lowered.
bool listHasToken(const std::string& list, const std::string& token) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (lowerCase(trimmed(list.substr(start, comma - start))) == token) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

WebSocketHandshake::WebSocketHandshake(const WebSocketUrl& url, std::vector<std::string> protocols)
    : _protocols(std::move(protocols)), _key(newKey()) {
    _request = "GET " + url.resource + " HTTP/1.1\r\n";
    _request += "Host: " + url.hostHeader + "\r\n";
    _request += "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    _request += "Sec-WebSocket-Key: " + _key + "\r\n";
    _request += "Sec-WebSocket-Version: 13\r\n";
    if (!_protocols.empty()) {
        std::string list;
        // Read from the member, since the parameter was moved from in the initialiser list.
        for (const std::string& protocol : _protocols) list += (list.empty() ? "" : ", ") + protocol;
        _request += "Sec-WebSocket-Protocol: " + list + "\r\n";
    }
    _request += "\r\n";
}

// The key is hashed as its Base64 text, not decoded first. The 20-byte digest becomes 28
// characters.
std::string WebSocketHandshake::acceptFor(const std::string& key) {
    const std::string joined = key + kAcceptGuid;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    return base64Encode(digest, sizeof digest);
}

WebSocketHandshake::Progress WebSocketHandshake::feed(const char* bytes, size_t length, std::string* rest,
                                                      std::string* failure) {
    // The blank line's four bytes may be split between two calls, so the search steps back three.
    // With 100 bytes held that end in "\r\n\r", a following "\n" is found by searching from 97.
    const size_t searchFrom = _received.size() < 3 ? 0 : _received.size() - 3;
    _received.append(bytes, length);
    const size_t end = _received.find("\r\n\r\n", searchFrom);
    if (end == std::string::npos) {
        if (_received.size() <= kMaxResponseHeadBytes) return Progress::Incomplete;
        *failure = "The handshake answer's head is too long";
        return Progress::Refused;
    }
    // The buffer may exceed the limit when frames arrive together with the head, so the head is
    // measured alone, blank line included: an end of 16380 passes, 16381 does not.
    if (end + 4 > kMaxResponseHeadBytes) {
        *failure = "The handshake answer's head is too long";
        return Progress::Refused;
    }
    // On refusal *rest is left untouched.
    if (!checkHead(_received.substr(0, end), failure)) return Progress::Refused;
    *rest = _received.substr(end + 4);
    _received.clear();
    return Progress::Accepted;
}

bool WebSocketHandshake::checkHead(const std::string& head, std::string* failure) {
    std::string statusLine;
    const std::map<std::string, std::string> headers = headersOf(head, &statusLine);
    // A missing header reads as "", the same as an empty one. Names must be passed in lower case,
    // as headersOf stores them.
    const auto header = [&](const char* name) {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    };
    // In "HTTP/1.1 101" the code occupies positions 9 to 11, hence the minimum of 12. The length
    // is tested before substr, which throws when its start lies past the end.
    if (statusLine.compare(0, 5, "HTTP/") != 0 || statusLine.size() < 12 || statusLine.substr(9, 3) != "101") {
        *failure = "Received bad response code from server: " + statusLine.substr(0, 64);
        return false;
    }
    if (!listHasToken(header("upgrade"), "websocket") || !listHasToken(header("connection"), "upgrade")) {
        *failure = "The server did not upgrade the connection to the WebSocket protocol";
        return false;
    }
    // Compared exactly, because case matters in Base64.
    if (header("sec-websocket-accept") != acceptFor(_key)) {
        *failure = "Invalid Sec-WebSocket-Accept response";
        return false;
    }
    if (!header("sec-websocket-extensions").empty()) {
        *failure = "The server chose an extension that was not offered";
        return false;
    }
    const std::string chosen = header("sec-websocket-protocol");
    // An answer that names no sub-protocol passes even if some were offered. A named one must
    // match an offer in case as well.
    if (!chosen.empty() && std::find(_protocols.begin(), _protocols.end(), chosen) == _protocols.end()) {
        *failure = "The server chose a sub-protocol that was not offered";
        return false;
    }
    // Set after the last check, so a refused answer does not change it.
    _selectedProtocol = chosen;
    return true;
}

}  // namespace host
}  // namespace kite
