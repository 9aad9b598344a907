#pragma once

#include <string>
#include <unordered_map>

namespace kite {
namespace network {

class SIOClient;
class SIOClientImpl;

// The process's registry of open Socket.IO connections, one per server authority, and
// the single entry by which scripts open an endpoint. Main thread only.
class SocketIO {
public:
    // What one endpoint's owner hears from it.
    class SIODelegate {
    public:
        virtual ~SIODelegate() = default;
        virtual void onConnect(SIOClient* client) = 0;
        virtual void onMessage(SIOClient* client, const std::string& data) = 0;
        virtual void onClose(SIOClient* client) = 0;
        virtual void onError(SIOClient* client, const std::string& data) = 0;
        virtual void fireEventToScript(SIOClient* client, const std::string& eventName, const std::string& data) = 0;
    };

    static SocketIO* getInstance();

    // The client of the URI's endpoint (its path, "/" when empty) on a connection to the
    // URI's authority: the open one when it lacks that endpoint, otherwise a new one.
    static SIOClient* connect(const std::string& uri, SIODelegate& delegate, const std::string& caFilePath = "");

    SIOClientImpl* getSocket(const std::string& authority) const;
    // Holds one reference to the connection; replaces (and lets go of) an earlier one.
    void addSocket(const std::string& authority, SIOClientImpl* connection);
    void removeSocket(const std::string& authority);

private:
    SocketIO() = default;

    std::unordered_map<std::string, SIOClientImpl*> _sockets;
};

}  // namespace network
}  // namespace kite
