/*
 * Gives the main thread a handle on a connection that is served elsewhere. open makes the
 * connection and hands it to the network thread, sends and closes are passed on to it, and its
 * events come back through deliver, which first moves _readyState and then calls the delegate. The
 * connection holds the client weakly while the client owns a share of the connection, so there is
 * no ownership cycle.
 */
#include "host/websocket/WebSocketClient.h"

#include "host/websocket/WebSocketConnection.h"
#include "host/websocket/WebSocketFrameWriter.h"
#include "host/websocket/WebSocketNetworkThread.h"

namespace kite {
namespace host {

std::shared_ptr<WebSocketClient> WebSocketClient::create(const std::string& url, std::vector<std::string> protocols,
                                                         bool allowsUntrustedCertificates) {
    // The constructor is private, which rules out make_shared. The object must be held by a
    // shared_ptr before open, where weak_from_this would otherwise give an empty owner.
    return std::shared_ptr<WebSocketClient>(
        new WebSocketClient(url, std::move(protocols), allowsUntrustedCertificates));
}

WebSocketClient::WebSocketClient(std::string url, std::vector<std::string> protocols,
                                 bool allowsUntrustedCertificates)
    : _url(std::move(url)),
      _protocols(std::move(protocols)),
      _allowsUntrustedCertificates(allowsUntrustedCertificates) {}

// Only flags the connection and returns; the network thread closes the socket later, and no event
// is reported for it.
WebSocketClient::~WebSocketClient() {
    if (_connection) _connection->abandon();
}

void WebSocketClient::open() {
    if (_connection) return;
    _connection = std::make_shared<WebSocketConnection>(weak_from_this(), _url, _protocols,
                                                        !_allowsUntrustedCertificates);
    WebSocketNetworkThread::getShared().add(_connection);
}

void WebSocketClient::close() {
    // A client already closing or closed is left alone, so a repeated close cannot move kClosed
    // back to kClosing.
    int32_t state = _readyState.load();
    if (state != kConnecting && state != kOpen) return;
    _readyState.store(kClosing);
    if (_connection) _connection->requestClose();
}

// The connection checks its own ready state, which can be ahead of _readyState because that one
// waits for events to be delivered.
bool WebSocketClient::sendString(const std::string& text) {
    return _connection && _connection->send(WebSocketFrameWriter::kText, text.data(), text.size());
}

bool WebSocketClient::sendData(const void* bytes, size_t length) {
    return _connection && _connection->send(WebSocketFrameWriter::kBinary, static_cast<const char*>(bytes), length);
}

int32_t WebSocketClient::getReadyState() const { return _readyState.load(); }

std::string WebSocketClient::getProtocol() const {
    return _connection ? _connection->getSelectedProtocol() : std::string();
}

void WebSocketClient::deliver(const WebSocketEvent& event) {
    if (event.kind == WebSocketEvent::Kind::Open) {
        int32_t expected = kConnecting;
        // Only kConnecting becomes kOpen. If close was called while the open event was queued, the
        // state is kClosing and stays so.
        _readyState.compare_exchange_strong(expected, kOpen);
    } else if (event.kind == WebSocketEvent::Kind::Fail || event.kind == WebSocketEvent::Kind::Close) {
        _readyState.store(kClosed);
    }
    // The strong reference keeps the delegate alive through the callback. Without a delegate the
    // event is dropped, but the ready state above has already moved.
    std::shared_ptr<WebSocketClientDelegate> delegate = _delegate.lock();
    if (!delegate) return;
    switch (event.kind) {
        case WebSocketEvent::Kind::Open:
            delegate->webSocketDidOpen(*this);
            break;
        case WebSocketEvent::Kind::Fail:
            delegate->webSocketDidFail(*this, event.error);
            break;
        case WebSocketEvent::Kind::Text:
            delegate->webSocketDidReceiveText(*this, event.payload);
            break;
        case WebSocketEvent::Kind::Data:
            delegate->webSocketDidReceiveData(*this, event.payload);
            break;
        case WebSocketEvent::Kind::Close:
            delegate->webSocketDidClose(*this, event.closeCode, event.payload, event.wasClean);
            break;
    }
}

}  // namespace host
}  // namespace kite
