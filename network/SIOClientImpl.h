#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/Ref.h"
#include "network/SocketIOPacket.h"
#include "network/Uri.h"
#include "network/WebSocket.h"

namespace kite {

class Scheduler;

namespace network {

class HttpClient;
class HttpResponse;
class SIOClient;
struct SocketIOFrame;

// One handshake and one WebSocket transport to a server authority, shared by every
// endpoint scripts open there. Speaks socket.io 0.9 or 1.x, as the handshake answer
// says. It holds itself from creation until its transport closes (or its handshake
// fails). Main thread only.
class SIOClientImpl : public Ref, public WebSocket::Delegate {
public:
    // Not connected, without transport; heartbeats go to the application's scheduler.
    static SIOClientImpl* create(const Uri& uri, const std::string& caFilePath);
    ~SIOClientImpl() override;

    void onOpen(WebSocket* ws) override;
    void onMessage(WebSocket* ws, const WebSocket::Data& data) override;
    void onClose(WebSocket* ws) override;
    void onError(WebSocket* ws, const WebSocket::ErrorCode& error) override;

    // Sends the handshake.
    void connect();
    void disconnect();

    // Holds one reference to the client; replaces (and lets go of) an earlier one.
    void addClient(const std::string& path, SIOClient* client);
    SIOClient* getClient(const std::string& path) const;
    void connectToEndpoint(const std::string& path);
    // The last endpoint, or "/", takes the whole connection with it.
    void disconnectFromEndpoint(const std::string& path);
    // The client's owner has let it go: while the connection is still opening it lets go
    // of the client without a word (true), and the last one to leave ends the connection at
    // once. An open connection disconnects the endpoint instead (false: its close follows).
    bool leaveBeforeOpen(SIOClient* client);

    // Dropped without a word while not connected.
    void send(const SocketIOPacket& packet);
    void send(const std::string& endpoint, const std::string& text);
    void emit(const std::string& endpoint, const std::string& eventName, const std::string& data);

    void handshakeResponse(HttpClient* client, HttpResponse* response);

    bool isConnected() const { return _connected; }
    SocketIOPacket::SocketIOVersion getVersion() const { return _version; }
    const Uri& getUri() const { return _uri; }

private:
    SIOClientImpl(const Uri& uri, const std::string& caFilePath);

    void openSocket();
    void scheduleHeartbeat();
    void heartbeat(float dt);
    void sendText(const std::string& text);
    void failHandshake(const std::string& error);
    void closeClients();
    // Forgets the client and gives back its creation and map references.
    static void letGo(SIOClient* client);
    // Nobody is left to hear of the connection: it drops its transport and itself.
    void endUnheard();
    void unregister();
    void dispatchV09x(const SocketIOFrame& frame);
    void dispatchV10x(const SocketIOFrame& frame);
    void serverDisconnectsEndpoint(const SocketIOFrame& frame);
    void fire(SIOClient* client, const std::string& eventName, const std::string& data);

    int32_t _heartbeat = 0;
    std::string _sid;
    Uri _uri;
    std::string _caFilePath;
    bool _connected = false;
    // Ended by its last client's leaving: a handshake answer after that opens nothing.
    bool _ended = false;
    SocketIOPacket::SocketIOVersion _version = SocketIOPacket::SocketIOVersion::V10x;
    WebSocket* _ws = nullptr;
    std::unordered_map<std::string, SIOClient*> _clients;
    std::shared_ptr<Scheduler> _scheduler;
};

}  // namespace network
}  // namespace kite
