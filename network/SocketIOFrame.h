#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "network/SocketIOPacket.h"

namespace kite {
namespace network {

// The parts of one received Socket.IO frame, split by position rules that tolerate any
// text: what the rules do not find is empty, never an error.
struct SocketIOFrame {
    static constexpr int kNoMessageType = -1;

    // The frame's first digit: the 0.9 packet type, or the 1.x engine.io type.
    int control = 0;
    // 1.x engine.io messages only: the socket.io type digit after the control digit.
    int messageType = kNoMessageType;
    // The rest of the frame after the control digit.
    std::string body;
    std::string endpoint = "/";
    std::string data;
    // Events only; the arguments stay JSON text.
    std::string eventName;
    std::string eventData;

    // The text up to its first NUL byte; nothing for an empty frame or a 1.x message
    // without its socket.io type.
    static std::optional<SocketIOFrame> parse(const char* bytes, size_t length,
                                              SocketIOPacket::SocketIOVersion version);

private:
    void splitV09x();
    void splitV10x();
};

}  // namespace network
}  // namespace kite
