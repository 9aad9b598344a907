#pragma once

#include <string>
#include <vector>

#include "network/SocketIOPacket.h"

namespace kite {
namespace network {

// A socket.io 1.x frame: an engine.io packet type, and for messages the socket.io type
// after it ("42" is an engine.io message holding a socket.io event).
class SocketIOPacketV10x : public SocketIOPacket {
public:
    SocketIOPacketV10x();
    ~SocketIOPacketV10x() override;

    // Message-level types count from 40 and are looked up first.
    int typeAsNumber() const override;
    std::string stringify() const override;

private:
    std::vector<std::string> _messageTypes;
};

}  // namespace network
}  // namespace kite
