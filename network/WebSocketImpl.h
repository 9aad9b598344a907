#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/websocket/WebSocketClientDelegate.h"
#include "network/WebSocket.h"

namespace kite {
namespace host {
class WebSocketClient;
}

namespace network {

// The adapter between a WebSocket and the host's WebSocket client: it owns the client, is
// its (weakly held) delegate, and forwards each client event to the WebSocket's delegate.
class WebSocketImpl : public host::WebSocketClientDelegate, public std::enable_shared_from_this<WebSocketImpl> {
public:
    // Makes the client and opens it: a connection attempt is under way on return.
    static std::shared_ptr<WebSocketImpl> initWithURL(const std::string& url, const std::vector<std::string>& protocols,
                                                      bool allowsUntrustedSSLCertificates, WebSocket* ws,
                                                      WebSocket::Delegate* delegate);
    WebSocketImpl(const std::string& url, WebSocket* ws, WebSocket::Delegate* delegate);
    ~WebSocketImpl() override;

    void sendString(const std::string& text);
    void sendData(const unsigned char* bytes, size_t length);
    void closeAsync();
    int32_t getReadyState() const;
    const std::string& getProtocol() const { return _selectedProtocol; }
    WebSocket::Delegate* getDelegate() const { return _delegate; }

    void webSocketDidOpen(host::WebSocketClient& client) override;
    void webSocketDidFail(host::WebSocketClient& client, const host::WebSocketError& error) override;
    void webSocketDidReceiveText(host::WebSocketClient& client, const std::string& text) override;
    void webSocketDidReceiveData(host::WebSocketClient& client, const std::string& bytes) override;
    void webSocketDidClose(host::WebSocketClient& client, int32_t code, const std::string& reason,
                           bool wasClean) override;

private:
    std::shared_ptr<host::WebSocketClient> _ws;
    WebSocket* _ccws;
    WebSocket::Delegate* _delegate;
    std::string _url;
    std::string _selectedProtocol;
};

}  // namespace network
}  // namespace kite
