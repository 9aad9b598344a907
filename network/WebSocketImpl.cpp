#include "network/WebSocketImpl.h"

#include "foundation/StringUtils.h"
#include "host/app/SystemLog.h"
#include "host/websocket/WebSocketClient.h"

namespace kite {
namespace network {

namespace {

bool isValidUtf8(const std::string& text) {
    std::u32string ignored;
    return utf8ToUtf32(text, ignored);
}

void logNotOpen() { host::systemLog("Couldn't send message since websocket wasn't opened!"); }

}  // namespace

std::shared_ptr<WebSocketImpl> WebSocketImpl::initWithURL(const std::string& url,
                                                          const std::vector<std::string>& protocols,
                                                          bool allowsUntrustedSSLCertificates, WebSocket* ws,
                                                          WebSocket::Delegate* delegate) {
    auto adapter = std::make_shared<WebSocketImpl>(url, ws, delegate);
    adapter->_ws = host::WebSocketClient::create(url, protocols, allowsUntrustedSSLCertificates);
    adapter->_ws->setDelegate(adapter);
    adapter->_ws->open();
    return adapter;
}

WebSocketImpl::WebSocketImpl(const std::string& url, WebSocket* ws, WebSocket::Delegate* delegate)
    : _ccws(ws), _delegate(delegate), _url(url) {}

WebSocketImpl::~WebSocketImpl() = default;

void WebSocketImpl::sendString(const std::string& text) {
    // A text frame must be UTF-8; the server would end the connection over anything else.
    if (!isValidUtf8(text)) {
        logNotOpen();
        return;
    }
    _ws->sendString(text);
}

void WebSocketImpl::sendData(const unsigned char* bytes, size_t length) { _ws->sendData(bytes, length); }

void WebSocketImpl::closeAsync() { _ws->close(); }

int32_t WebSocketImpl::getReadyState() const { return _ws->getReadyState(); }

void WebSocketImpl::webSocketDidOpen(host::WebSocketClient& client) {
    const std::string protocol = client.getProtocol();
    if (!protocol.empty()) _selectedProtocol = protocol;
    _delegate->onOpen(_ccws);
}

void WebSocketImpl::webSocketDidFail(host::WebSocketClient& client, const host::WebSocketError& error) {
    host::systemLog(":( Websocket Failed With Error %s", error.describe().c_str());
    const WebSocket::ErrorCode code = WebSocket::ErrorCode::UNKNOWN;
    _delegate->onError(_ccws, code);
    webSocketDidClose(client, 0, "onerror", true);
}

void WebSocketImpl::webSocketDidReceiveText(host::WebSocketClient&, const std::string& text) {
    // The platform cannot make a string of such bytes; the message is dropped.
    if (!isValidUtf8(text)) {
        logNotOpen();
        return;
    }
    WebSocket::Data data;
    data.bytes = const_cast<char*>(text.c_str());
    data.len = static_cast<int64_t>(text.size());
    data.isBinary = false;
    _delegate->onMessage(_ccws, data);
}

void WebSocketImpl::webSocketDidReceiveData(host::WebSocketClient&, const std::string& bytes) {
    WebSocket::Data data;
    data.bytes = const_cast<char*>(bytes.data());
    data.len = static_cast<int64_t>(bytes.size());
    data.isBinary = true;
    _delegate->onMessage(_ccws, data);
}

void WebSocketImpl::webSocketDidClose(host::WebSocketClient&, int32_t, const std::string&, bool) {
    _delegate->onClose(_ccws);
}

}  // namespace network
}  // namespace kite
