/*
 * Passes calls on to the adapter that init makes, and answers for the connection while there is
 * none. The ready state is the gate: sending needs OPEN, and closing is refused from CLOSING on. A
 * missing adapter reads as CLOSED, so both checks also keep the calls behind them from going
 * through a null pointer.
 */
#include "network/WebSocket.h"

#include "foundation/StringUtils.h"
#include "host/app/SystemLog.h"
#include "network/WebSocketImpl.h"

namespace kite {
namespace network {

WebSocket::WebSocket() = default;

// The adapter goes with the connection's owner; the client can no longer reach it, so no
// event arrives for a WebSocket that no longer exists.
WebSocket::~WebSocket() = default;

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                     const std::string& /*caFilePath*/) {
    if (url.empty()) return false;
    std::vector<std::string> requested;
    if (protocols != nullptr) requested = *protocols;
    // The adapter stores this object and the delegate as bare pointers, so the delegate has to
    // outlive the connection.
    _impl = WebSocketImpl::initWithURL(url, requested, false, this, &delegate);
    return _impl != nullptr;
}

void WebSocket::send(const std::string& message) {
    if (getReadyState() != State::OPEN) {
        host::systemLog("Couldn't send message since websocket wasn't opened!");
        return;
    }
    _impl->sendString(message);
}

void WebSocket::send(const unsigned char* binaryMsg, unsigned int len) {
    if (getReadyState() != State::OPEN) {
        host::systemLog("Couldn't send message since websocket wasn't opened!");
        return;
    }
    _impl->sendData(binaryMsg, len);
}

void WebSocket::closeAsync() {
    const State state = getReadyState();
    // CONNECTING passes, so an attempt can be given up before it opens.
    if (state == State::CLOSING || state == State::CLOSED) {
        host::systemLog("WebSocket (%p) was closed, no need to close it again!", static_cast<void*>(this));
        return;
    }
    _impl->closeAsync();
}

void WebSocket::closeAsync(int /*closeCode*/, const std::string& /*closeReason*/) { closeAsync(); }

WebSocket::State WebSocket::getReadyState() const {
    if (!_impl) return State::CLOSED;
    const int32_t state = _impl->getReadyState();
    // The host's number is cast only when it lies in 0..3, the range of State; 4 or -1 reads as
    // CLOSED.
    return state > 3 || state < 0 ? State::CLOSED : static_cast<State>(state);
}

// The result is a reference, so the fallback must be a lasting object and not a temporary.
const std::string& WebSocket::getProtocol() const { return _impl ? _impl->getProtocol() : EMPTY_STRING; }

WebSocket::Delegate* WebSocket::getDelegate() const { return _impl ? _impl->getDelegate() : nullptr; }

}  // namespace network
}  // namespace kite
