#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/websocket/WebSocketUrl.h"

namespace kite {
namespace host {

// The client's side of the opening handshake: the upgrade request, and the checks of the
// server's answer.
class WebSocketHandshake {
public:
    // The answer's head may not grow past this before its blank line.
    static constexpr size_t kMaxResponseHeadBytes = 16 * 1024;

    enum class Progress { Incomplete, Accepted, Refused };

    WebSocketHandshake(const WebSocketUrl& url, std::vector<std::string> protocols);

    const std::string& getRequest() const { return _request; }

    // Feeds bytes of the answer. Accepted: the bytes after the head (the first frames)
    // are in *rest. Refused: *failure says why.
    Progress feed(const char* bytes, size_t length, std::string* rest, std::string* failure);

    // The sub-protocol the server chose; "" when it chose none.
    const std::string& getSelectedProtocol() const { return _selectedProtocol; }

    // Base64 of SHA-1 of the key and the protocol's GUID.
    static std::string acceptFor(const std::string& key);

private:
    bool checkHead(const std::string& head, std::string* failure);

    std::vector<std::string> _protocols;
    std::string _key;
    std::string _request;
    std::string _received;
    std::string _selectedProtocol;
};

}  // namespace host
}  // namespace kite
