#pragma once

#include <cstdint>
#include <string>

#include "network/SocketIOPacket.h"

namespace kite {
namespace network {

// What a server's handshake answer says, read by position: a 1.x answer is a
// length-prefixed engine.io open packet holding a JSON object, a 0.9 answer is
// "sid:heartbeat:close:transports".
struct SocketIOHandshake {
    SocketIOPacket::SocketIOVersion version = SocketIOPacket::SocketIOVersion::V09x;
    std::string sessionId;
    // Seconds; 0 when the answer gave no usable interval.
    int32_t heartbeat = 0;
    // Whether the answer is one a server gives: for 1.x a JSON object with a session id,
    // for 0.9 a session id before the first ":". Nothing can be opened with any other.
    bool wellFormed = false;

    static SocketIOHandshake parse(const std::string& answer);

    // Seconds between two pings: a little inside the server's interval.
    float heartbeatInterval() const { return static_cast<float>(heartbeat) * 0.9f; }

private:
    void readV10x(std::string answer);
    void readV09x(const std::string& answer);
};

}  // namespace network
}  // namespace kite
