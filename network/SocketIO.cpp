/*
 * Finds or opens the connection that carries a client's endpoint, keeping a map from server
 * authority to connection. A connect request looks up the authority, then the path on the
 * connection found there: a free path joins that connection, while a missing connection or a taken
 * path leads to a new one. The map owns one reference to each connection it holds, taken on adding
 * and given back on replacing or removing.
 */
#include "network/SocketIO.h"

#include "network/SIOClient.h"
#include "network/SIOClientImpl.h"
#include "network/Uri.h"

namespace kite {
namespace network {

namespace {

// A new connection with the endpoint's client on it, handshake under way.
SIOClient* connectAfresh(const Uri& uri, const std::string& path, SocketIO::SIODelegate& delegate,
                         const std::string& caFilePath) {
    SIOClientImpl* connection = SIOClientImpl::create(uri, caFilePath);
    auto* client = new SIOClient(path, connection, delegate);
    // The client is put on the connection before the handshake goes out, so that the outcome finds
    // it there.
    connection->addClient(path, client);
    connection->connect();
    return client;
}

}  // namespace

SocketIO* SocketIO::getInstance() {
    static SocketIO* instance = new SocketIO();
    return instance;
}

SIOClient* SocketIO::connect(const std::string& uriText, SIODelegate& delegate, const std::string& caFilePath) {
    const Uri uri = Uri::parse(uriText);
    const std::string path = uri.getPath().empty() ? "/" : uri.getPath();
    SIOClientImpl* registered = getInstance()->getSocket(uri.getAuthority());
    if (registered == nullptr) return connectAfresh(uri, path, delegate, caFilePath);

    SIOClient* existing = registered->getClient(path);
    if (existing == nullptr) {
        auto* client = new SIOClient(path, registered, delegate);
        registered->addClient(path, client);
        registered->connectToEndpoint(path);
        return client;
    }
    // The endpoint is taken: its old client leaves, and the new one gets a connection of
    // its own (registered once its transport opens).
    if (existing->isConnected()) {
        existing->setConnected(false);
        registered->disconnectFromEndpoint(path);
    }
    return connectAfresh(uri, path, delegate, caFilePath);
}

SIOClientImpl* SocketIO::getSocket(const std::string& authority) const {
    auto found = _sockets.find(authority);
    return found == _sockets.end() ? nullptr : found->second;
}

void SocketIO::addSocket(const std::string& authority, SIOClientImpl* connection) {
    // Retained before the earlier one is released: if the same connection is added twice,
    // releasing first could destroy it while the map still points to it.
    connection->retain();
    auto found = _sockets.find(authority);
    if (found != _sockets.end()) {
        SIOClientImpl* earlier = found->second;
        found->second = connection;
        earlier->release();
        return;
    }
    _sockets.emplace(authority, connection);
}

void SocketIO::removeSocket(const std::string& authority) {
    auto found = _sockets.find(authority);
    if (found == _sockets.end()) return;
    SIOClientImpl* connection = found->second;
    // The entry goes first, because the release may destroy the connection and no lookup may find
    // it after that.
    _sockets.erase(found);
    connection->release();
}

}  // namespace network
}  // namespace kite
