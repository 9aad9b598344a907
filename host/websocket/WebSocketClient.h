#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/websocket/WebSocketClientDelegate.h"
#include "host/websocket/WebSocketEvent.h"

namespace kite {
namespace host {

class WebSocketConnection;

// An RFC 6455 client connection, as the platform's WebSocket library offers one: made for
// a URL and the sub-protocols to ask for, opened in the background, its events told to a
// weakly held delegate on the main queue. Its calls belong to the main thread, except the
// ready state, which any thread may read at any time. The ready state moves with the
// events as they are delivered (and to closing at once on close), so a delegate always
// sees the state its event left: open in the open event, closed in the close event.
class WebSocketClient : public std::enable_shared_from_this<WebSocketClient> {
public:
    enum ReadyState : int32_t { kConnecting = 0, kOpen = 1, kClosing = 2, kClosed = 3 };

    // allowsUntrustedCertificates off: the server's certificate and name are checked.
    static std::shared_ptr<WebSocketClient> create(const std::string& url, std::vector<std::string> protocols,
                                                   bool allowsUntrustedCertificates);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    void setDelegate(std::weak_ptr<WebSocketClientDelegate> delegate) { _delegate = std::move(delegate); }
    // Starts connecting and returns at once; a second call does nothing.
    void open();
    // A normal closure (1000, no reason); the close event follows.
    void close();
    // False, sending nothing, unless the connection is open.
    bool sendString(const std::string& text);
    bool sendData(const void* bytes, size_t length);

    int32_t getReadyState() const;
    // The sub-protocol the server chose; "" when it chose none.
    std::string getProtocol() const;

    // Main thread, from the connection's posted events.
    void deliver(const WebSocketEvent& event);

private:
    WebSocketClient(std::string url, std::vector<std::string> protocols, bool allowsUntrustedCertificates);

    std::string _url;
    std::vector<std::string> _protocols;
    bool _allowsUntrustedCertificates;
    std::weak_ptr<WebSocketClientDelegate> _delegate;
    std::shared_ptr<WebSocketConnection> _connection;
    std::atomic<int32_t> _readyState{kConnecting};
};

}  // namespace host
}  // namespace kite
