#include "network/SIOClientImpl.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "foundation/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "network/SIOClient.h"
#include "network/SocketIO.h"
#include "network/SocketIOFrame.h"
#include "network/SocketIOHandshake.h"
#include "platform/Application.h"

namespace kite {
namespace network {

namespace {

using Version = SocketIOPacket::SocketIOVersion;

constexpr int64_t kFirstHttpErrorStatus = 400;
// A handshake answer is a few dozen bytes; a server that sends more is not heard out.
constexpr uint64_t kMostHandshakeBytes = 64 * 1024;
const char* const kMalformedHandshake = "The server's handshake answer is malformed";
const char* const kHeartbeatKey = "heartbeat";

// The session id comes from the server: only unreserved characters go into the URL as
// they are.
std::string percentEncoded(const std::string& text) {
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

}  // namespace

SIOClientImpl* SIOClientImpl::create(const Uri& uri, const std::string& caFilePath) {
    return new SIOClientImpl(uri, caFilePath);
}

SIOClientImpl::SIOClientImpl(const Uri& uri, const std::string& caFilePath)
    : _uri(uri), _caFilePath(caFilePath), _scheduler(Application::getScheduler()) {}

SIOClientImpl::~SIOClientImpl() {
    if (_scheduler) _scheduler->unscheduleTarget(this);
    if (_ws != nullptr) _ws->release();
    for (auto& entry : _clients) {
        entry.second->forgetConnection();
        entry.second->release();
    }
}

void SIOClientImpl::connect() {
    const std::string url = std::string(_uri.isSecure() ? "https://" : "http://") + _uri.getAuthority() +
                            "/socket.io/1/?EIO=2&transport=polling&b64=true";
    HttpClient* client = HttpClient::getInstance();
    if (_uri.isSecure() && !_caFilePath.empty()) client->setSslCaFile(_caFilePath);
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag("handshake");
    request->setMaxResponseBytes(kMostHandshakeBytes);
    // The answer always comes; this connection stays until it has been read.
    retain();
    request->setResponseCallback([this](HttpClient* http, HttpResponse* response) {
        handshakeResponse(http, response);
        release();
    });
    client->send(request);
    request->release();
}

void SIOClientImpl::handshakeResponse(HttpClient*, HttpResponse* response) {
    if (_ended) return;
    if (!response->isSucceed() || response->getResponseCode() >= kFirstHttpErrorStatus) {
        failHandshake(response->isSucceed() ? std::string() : response->getErrorBuffer());
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    const SocketIOHandshake handshake = SocketIOHandshake::parse(std::string(body.begin(), body.end()));
    if (!handshake.wellFormed) {
        failHandshake(kMalformedHandshake);
        return;
    }
    _version = handshake.version;
    _sid = handshake.sessionId;
    _heartbeat = handshake.heartbeat;
    openSocket();
}

void SIOClientImpl::failHandshake(const std::string& error) {
    std::vector<SIOClient*> clients;
    for (auto& entry : _clients) clients.push_back(entry.second);
    for (SIOClient* client : clients) client->getDelegate()->onError(client, error);
    onClose(nullptr);
}

void SIOClientImpl::openSocket() {
    std::string url = std::string(_uri.isSecure() ? "wss://" : "ws://") + _uri.getAuthority();
    if (_version == Version::V10x) {
        url += "/socket.io/1/websocket/?EIO=2&transport=websocket&sid=" + percentEncoded(_sid);
    } else {
        url += "/socket.io/1/websocket/" + percentEncoded(_sid);
    }
    _ws = new WebSocket();
    if (!_ws->init(*this, url, nullptr, _caFilePath)) {
        _ws->release();
        _ws = nullptr;
    }
}

void SIOClientImpl::onOpen(WebSocket*) {
    _connected = true;
    SocketIO::getInstance()->addSocket(_uri.getAuthority(), this);
    if (_version == Version::V10x) sendText("5");
    scheduleHeartbeat();
    std::vector<std::string> paths;
    for (auto& entry : _clients) {
        if (entry.first != "/") paths.push_back(entry.first);
    }
    for (const std::string& path : paths) connectToEndpoint(path);
}

void SIOClientImpl::scheduleHeartbeat() {
    // Without a usable interval the server asked for no pings; one every frame would
    // flood it.
    if (!_scheduler || _heartbeat <= 0) return;
    _scheduler->schedule([this](float dt) { heartbeat(dt); }, this, _heartbeat * 0.9f, false, kHeartbeatKey);
}

void SIOClientImpl::heartbeat(float) {
    send(*SocketIOPacket::createPacketWithType("heartbeat", _version));
}

void SIOClientImpl::onMessage(WebSocket*, const WebSocket::Data& data) {
    const std::optional<SocketIOFrame> frame =
        SocketIOFrame::parse(data.bytes, data.len < 0 ? 0 : static_cast<size_t>(data.len), _version);
    if (!frame) return;
    // A handler may end the connection; it must last until the frame is handled.
    retain();
    if (_version == Version::V09x) {
        dispatchV09x(*frame);
    } else {
        dispatchV10x(*frame);
    }
    release();
}

void SIOClientImpl::fire(SIOClient* client, const std::string& eventName, const std::string& data) {
    if (client != nullptr) client->fireEvent(eventName, data);
}

void SIOClientImpl::serverDisconnectsEndpoint(const SocketIOFrame& frame) {
    SIOClient* client = getClient(frame.endpoint);
    if (client != nullptr) {
        // Held until the frame is handled; no longer connected, so nothing can reach this
        // connection through it once the connection is gone.
        client->retain();
        client->setConnected(false);
        // The close that follows tells the delegate of the disconnect without data.
        if (!frame.data.empty()) fire(client, "disconnect", frame.data);
    }
    disconnectFromEndpoint(frame.endpoint);
    if (client != nullptr) client->release();
}

void SIOClientImpl::dispatchV09x(const SocketIOFrame& frame) {
    SIOClient* client = getClient(frame.endpoint);
    switch (frame.control) {
        case 0:
            serverDisconnectsEndpoint(frame);
            break;
        case 1:
            if (client != nullptr) client->setConnected(true);
            fire(client, "connect", frame.data);
            break;
        case 3:
            if (client != nullptr) client->getDelegate()->onMessage(client, frame.data);
            fire(client, "message", frame.data);
            break;
        case 4:
            if (client != nullptr) client->getDelegate()->onMessage(client, frame.data);
            fire(client, "json", frame.data);
            break;
        case 5:
            fire(client, frame.eventName, frame.eventData);
            break;
        case 7:
            fire(client, "error", frame.data);
            break;
        default:
            break;
    }
}

void SIOClientImpl::dispatchV10x(const SocketIOFrame& frame) {
    switch (frame.control) {
        case 2:
            sendText("3" + frame.body);
            return;
        case 3:
            if (frame.body == "probe") sendText("5");
            return;
        case 4:
            break;
        default:
            return;
    }
    SIOClient* client = getClient(frame.endpoint);
    switch (frame.messageType) {
        case 0:
            if (client != nullptr) client->setConnected(true);
            fire(client, "connect", frame.data);
            break;
        case 1:
            serverDisconnectsEndpoint(frame);
            break;
        case 2:
            fire(client, frame.eventName, frame.eventData);
            // The event handler may have let the client go.
            client = getClient(frame.endpoint);
            if (client != nullptr) client->getDelegate()->onMessage(client, frame.eventData);
            break;
        case 4:
            fire(client, "error", frame.data);
            break;
        default:
            break;
    }
}

void SIOClientImpl::onError(WebSocket*, const WebSocket::ErrorCode&) {}

void SIOClientImpl::onClose(WebSocket*) {
    if (!_clients.empty()) closeClients();
    release();
}

void SIOClientImpl::closeClients() {
    // Unregistered before anyone hears of the close, so a script that connects again from
    // its handler gets a connection of its own, and no client can reach this one.
    std::unordered_map<std::string, SIOClient*> clients;
    clients.swap(_clients);
    for (auto& entry : clients) entry.second->forgetConnection();
    _connected = false;
    if (Application::getInstance() != nullptr && _scheduler) _scheduler->unscheduleTarget(this);
    unregister();
    for (auto& entry : clients) {
        SIOClient* client = entry.second;
        client->getDelegate()->onClose(client);
        // Its creation reference, then the map's.
        client->release();
        client->release();
    }
}

void SIOClientImpl::letGo(SIOClient* client) {
    client->forgetConnection();
    client->release();
    client->release();
}

void SIOClientImpl::addClient(const std::string& path, SIOClient* client) {
    client->retain();
    auto found = _clients.find(path);
    if (found != _clients.end()) {
        SIOClient* earlier = found->second;
        found->second = client;
        earlier->forgetConnection();
        earlier->release();
        return;
    }
    _clients.emplace(path, client);
}

SIOClient* SIOClientImpl::getClient(const std::string& path) const {
    auto found = _clients.find(path);
    return found == _clients.end() ? nullptr : found->second;
}

void SIOClientImpl::connectToEndpoint(const std::string& path) {
    auto packet = SocketIOPacket::createPacketWithType("connect", _version);
    packet->setEndpoint(path);
    send(*packet);
}

void SIOClientImpl::disconnectFromEndpoint(const std::string& path) {
    if (_clients.size() == 1 || path == "/") {
        if (_connected) disconnect();
        return;
    }
    const std::string frame = (_version == Version::V09x ? "0::" : "41") + path;
    if (_ws != nullptr) _ws->send(frame);
    auto found = _clients.find(path);
    if (found == _clients.end()) return;
    SIOClient* client = found->second;
    _clients.erase(found);
    // The endpoint is closed as the whole connection would close it: its owner hears of
    // it, and this connection lets go of it for good (creation and map references).
    client->forgetConnection();
    client->getDelegate()->onClose(client);
    client->release();
    client->release();
}

bool SIOClientImpl::leaveBeforeOpen(SIOClient* client) {
    if (_connected) {
        disconnectFromEndpoint(client->getPath());
        return false;
    }
    auto found = _clients.find(client->getPath());
    if (found == _clients.end() || found->second != client) return false;
    _clients.erase(found);
    letGo(client);
    if (_clients.empty()) endUnheard();
    return true;
}

void SIOClientImpl::endUnheard() {
    // The transport's close would be the end, but it comes through the main queue, which
    // may never turn again (the game is ending); until then the connection and its transport
    // would hold each other for good. Dropped, the transport tells nobody anything more.
    _ended = true;
    if (_scheduler) _scheduler->unscheduleTarget(this);
    unregister();
    if (_ws != nullptr) {
        _ws->release();
        _ws = nullptr;
    }
    release();
}

void SIOClientImpl::disconnect() {
    if (_ws != nullptr && _ws->getReadyState() == WebSocket::State::OPEN) {
        _ws->send(_version == Version::V09x ? "0::" : "41");
    }
    if (_scheduler) _scheduler->unscheduleTarget(this);
    _connected = false;
    unregister();
    if (_ws != nullptr) _ws->closeAsync();
}

void SIOClientImpl::unregister() {
    // A newer connection to the same authority may have taken this one's place; it
    // stays.
    SocketIO* registry = SocketIO::getInstance();
    if (registry->getSocket(_uri.getAuthority()) == this) registry->removeSocket(_uri.getAuthority());
}

void SIOClientImpl::send(const SocketIOPacket& packet) { sendText(packet.toString()); }

void SIOClientImpl::sendText(const std::string& text) {
    if (!_connected || _ws == nullptr) return;
    // Up to the first NUL, as a C string would carry it.
    _ws->send(std::string(text.c_str()));
}

void SIOClientImpl::send(const std::string& endpoint, const std::string& text) {
    if (_version == Version::V10x) {
        emit(endpoint, "message", text);
        return;
    }
    auto packet = SocketIOPacket::createPacketWithType("message", _version);
    packet->setEndpoint(endpoint);
    packet->addData(text);
    send(*packet);
}

void SIOClientImpl::emit(const std::string& endpoint, const std::string& eventName, const std::string& data) {
    auto packet = SocketIOPacket::createPacketWithType("event", _version);
    packet->setEndpoint(endpoint == "/" ? "" : endpoint);
    packet->setEvent(eventName);
    packet->addData(data);
    send(*packet);
}

}  // namespace network
}  // namespace kite
