#pragma once

#include <cstdint>
#include <string>

#include "host/websocket/WebSocketError.h"

namespace kite {
namespace host {

// One event of a connection, carried from the network thread to the main queue.
struct WebSocketEvent {
    enum class Kind { Open, Fail, Text, Data, Close };
    Kind kind = Kind::Open;
    std::string payload;  // a message's bytes, or a close's reason
    int32_t closeCode = 0;
    bool wasClean = false;
    WebSocketError error;
};

}  // namespace host
}  // namespace kite
