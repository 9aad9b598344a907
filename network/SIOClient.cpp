/*
 * Forwards a script's calls to the connection under this endpoint's path, and passes events back
 * to the delegate. The connected flag guards the connection pointer, because forgetConnection
 * clears both together; leave can run unconnected, so it tests the pointer itself.
 */
#include "network/SIOClient.h"

#include "network/SIOClientImpl.h"

namespace kite {
namespace network {

namespace {

const char* const kNotConnected = "Client not yet connected";

}  // namespace

SIOClient::SIOClient(const std::string& path, SIOClientImpl* connection, SocketIO::SIODelegate& delegate)
    : _path(path), _connection(connection), _delegate(&delegate) {}

SIOClient::~SIOClient() = default;

void SIOClient::send(const std::string& text) {
    if (!_connected) {
        _delegate->onError(this, kNotConnected);
        return;
    }
    _connection->send(_path, text);
}

void SIOClient::emit(const std::string& eventName, const std::string& data) {
    if (!_connected) {
        _delegate->onError(this, kNotConnected);
        return;
    }
    _connection->emit(_path, eventName, data);
}

void SIOClient::disconnect() {
    if (!_connected) return;
    // Cleared before the call, which may release the connection's references to this client and so
    // destroy it.
    _connected = false;
    _connection->disconnectFromEndpoint(_path);
}

bool SIOClient::leave() {
    if (_connected) {
        disconnect();
        return false;
    }
    // A client already forgotten by its connection gets false.
    return _connection != nullptr && _connection->leaveBeforeOpen(this);
}

void SIOClient::fireEvent(const std::string& eventName, const std::string& data) {
    _delegate->fireEventToScript(this, eventName, data);
}

}  // namespace network
}  // namespace kite
