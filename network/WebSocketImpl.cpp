/*
 * Joins one WebSocket to the host's client: sends go down to the client, text after a UTF-8 check,
 * and client events come back as delegate calls that carry the WebSocket pointer. Objects have to
 * be made through initWithURL, since the constructor leaves the client unset and the sending,
 * closing and state calls go straight to it. Received bytes are lent to the delegate without a
 * copy.
 */
#include "network/WebSocketImpl.h"

#include <cstdint>
#include <cstring>

#include "foundation/StringUtils.h"
#include "foundation/Utf8Sequence.h"
#include "host/app/SystemLog.h"
#include "host/websocket/WebSocketClient.h"

namespace kite {
namespace network {

namespace {

// Checked on every message both ways, so without building the decoded text; plain ASCII,
// the common case, is passed over eight bytes at a time.
bool isValidUtf8(const std::string& text) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t cursor = 0;
    // Each pass starts on a sequence boundary, as the cursor moves by eight ASCII bytes or by one
    // whole sequence. For "é" followed by eight letters, the first pass takes 2 bytes and the
    // second takes 8.
    while (cursor < size) {
        uint64_t eight = 0;
        if (size - cursor >= sizeof eight) {
            // The cursor can stand at any address, so the bytes are copied out instead of being
            // read through a cast pointer. Their order in the integer is irrelevant: the mask is
            // the same for each byte.
            std::memcpy(&eight, bytes + cursor, sizeof eight);
            if ((eight & 0x8080808080808080ull) == 0) {
                cursor += sizeof eight;
                continue;
            }
        }
        const size_t length = Utf8Sequence::lengthFromLeadByte(bytes[cursor]);
        // The length is tested first, so isLegal is not asked to read past the end when the text
        // stops inside a sequence.
        if (length > size - cursor || !Utf8Sequence::isLegal(bytes + cursor, length)) return false;
        cursor += length;
    }
    return true;
}

void logNotOpen() { host::systemLog("Couldn't send message since websocket wasn't opened!"); }

}  // namespace

std::shared_ptr<WebSocketImpl> WebSocketImpl::initWithURL(const std::string& url,
                                                          const std::vector<std::string>& protocols,
                                                          bool allowsUntrustedSSLCertificates, WebSocket* ws,
                                                          WebSocket::Delegate* delegate) {
    auto adapter = std::make_shared<WebSocketImpl>(url, ws, delegate);
    adapter->_ws = host::WebSocketClient::create(url, protocols, allowsUntrustedSSLCertificates);
    // Set before open() so that no event of the attempt goes unheard. The client's hold is weak:
    // the returned pointer is what keeps the adapter alive.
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
    // Stored before onOpen, so the delegate can already ask for the protocol there.
    if (!protocol.empty()) _selectedProtocol = protocol;
    _delegate->onOpen(_ccws);
}

void WebSocketImpl::webSocketDidFail(host::WebSocketClient& client, const host::WebSocketError& error) {
    host::systemLog(":( Websocket Failed With Error %s", error.describe().c_str());
    const WebSocket::ErrorCode code = WebSocket::ErrorCode::UNKNOWN;
    _delegate->onError(_ccws, code);
    // For the delegate a failure is also the end of the connection: onClose follows onError.
    webSocketDidClose(client, 0, "onerror", true);
}

void WebSocketImpl::webSocketDidReceiveText(host::WebSocketClient&, const std::string& text) {
    // The platform cannot make a string of such bytes; the message is dropped.
    if (!isValidUtf8(text)) {
        logNotOpen();
        return;
    }
    WebSocket::Data data;
    // The cast is needed only because Data::bytes is not const; the buffer is still the client's.
    // The length counts bytes, not characters.
    data.bytes = const_cast<char*>(text.c_str());
    data.len = static_cast<int64_t>(text.size());
    data.isBinary = false;
    _delegate->onMessage(_ccws, data);
}

void WebSocketImpl::webSocketDidReceiveData(host::WebSocketClient&, const std::string& bytes) {
    WebSocket::Data data;
    data.bytes = const_cast<char*>(bytes.data());
    data.len = static_cast<int64_t>(bytes.size());
    // Binary content may hold zero bytes, so the length alone marks its end.
    data.isBinary = true;
    _delegate->onMessage(_ccws, data);
}

void WebSocketImpl::webSocketDidClose(host::WebSocketClient&, int32_t, const std::string&, bool) {
    _delegate->onClose(_ccws);
}

}  // namespace network
}  // namespace kite
