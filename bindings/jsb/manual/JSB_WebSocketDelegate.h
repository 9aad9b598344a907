#pragma once

#include "foundation/Ref.h"
#include "network/WebSocket.h"
#include "scripting/jswrapper/Value.h"

// Turns a WebSocket's events into calls of the script object's onopen, onmessage, onclose
// and onerror. It holds the script object (rooted) until the connection has closed.
class JSB_WebSocketDelegate : public kite::Ref, public kite::network::WebSocket::Delegate {
public:
    void onOpen(kite::network::WebSocket* ws) override;
    void onMessage(kite::network::WebSocket* ws, const kite::network::WebSocket::Data& data) override;
    void onClose(kite::network::WebSocket* ws) override;
    void onError(kite::network::WebSocket* ws, const kite::network::WebSocket::ErrorCode& error) override;

    void setJSDelegate(const se::Value& jsDelegate);

private:
    // "Can't get <name> function!" when the script object has no such function.
    void callHandler(const char* name, se::Object* event);

    se::Value _JSDelegate;
};
