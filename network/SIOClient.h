#pragma once

#include <string>

#include "foundation/Ref.h"
#include "network/SocketIO.h"

namespace kite {
namespace network {

class SIOClientImpl;

// One endpoint (namespace path) of a Socket.IO connection, as scripts hold it. The
// connection marks it connected when the server confirms the endpoint and tells its
// delegate what arrives for it. Main thread only.
class SIOClient : public Ref {
public:
    SIOClient(const std::string& path, SIOClientImpl* connection, SocketIO::SIODelegate& delegate);
    ~SIOClient() override;

    // Before the endpoint is connected these tell the delegate "Client not yet connected".
    void send(const std::string& text);
    void emit(const std::string& eventName, const std::string& data);
    void disconnect();
    // The owner lets go of the endpoint: a connected one disconnects; one whose connection
    // is still opening leaves it at once. True when the delegate hears no close for it.
    bool leave();

    void fireEvent(const std::string& eventName, const std::string& data);

    const std::string& getTag() const { return _tag; }
    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getPath() const { return _path; }
    bool isConnected() const { return _connected; }
    void setConnected(bool connected) { _connected = connected; }
    SocketIO::SIODelegate* getDelegate() const { return _delegate; }
    // The connection lets go of this client.
    void forgetConnection() {
        _connected = false;
        _connection = nullptr;
    }

private:
    std::string _path;
    std::string _tag;
    bool _connected = false;
    // Not held: every connection forgets its clients before it lets them go, so it is
    // alive while set.
    SIOClientImpl* _connection;
    SocketIO::SIODelegate* _delegate;
};

}  // namespace network
}  // namespace kite
