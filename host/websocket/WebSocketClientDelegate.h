#pragma once

#include <cstdint>
#include <string>

#include "host/websocket/WebSocketError.h"

namespace kite {
namespace host {

class WebSocketClient;

// What a WebSocket client tells its delegate, always on the main queue and in the order it
// happened. A connection reports at most one close, and none after a failure.
class WebSocketClientDelegate {
public:
    virtual ~WebSocketClientDelegate() = default;
    virtual void webSocketDidOpen(WebSocketClient& client) = 0;
    virtual void webSocketDidFail(WebSocketClient& client, const WebSocketError& error) = 0;
    // The message's bytes as they arrived; the client does not check that they are UTF-8.
    virtual void webSocketDidReceiveText(WebSocketClient& client, const std::string& text) = 0;
    virtual void webSocketDidReceiveData(WebSocketClient& client, const std::string& bytes) = 0;
    virtual void webSocketDidClose(WebSocketClient& client, int32_t code, const std::string& reason,
                                   bool wasClean) = 0;
};

}  // namespace host
}  // namespace kite
