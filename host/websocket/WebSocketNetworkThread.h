#pragma once

#include <poll.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kite {
namespace host {

class WebSocketConnection;

// The one thread that serves every WebSocket connection of the process: it waits on all
// their sockets at once and wakes for what the clients ask of it.
class WebSocketNetworkThread {
public:
    static WebSocketNetworkThread& getShared();

    ~WebSocketNetworkThread();
    WebSocketNetworkThread(const WebSocketNetworkThread&) = delete;
    WebSocketNetworkThread& operator=(const WebSocketNetworkThread&) = delete;

    // Any thread.
    void add(std::shared_ptr<WebSocketConnection> connection);
    void wake();
    // Connections the thread still serves (for tests that look for leaks).
    size_t getConnectionCount() const;

private:
    WebSocketNetworkThread();
    void run();
    void takeIncoming(std::vector<std::shared_ptr<WebSocketConnection>>* connections);
    void drainWakeups();
    // Waits a moment for a stream's input to gather in its socket, not on the socket.
    void letStreamGather(const std::vector<std::shared_ptr<WebSocketConnection>>& connections,
                         std::vector<pollfd>* requests);

    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<WebSocketConnection>> _incoming;
    size_t _served = 0;
    bool _stopping = false;
    int _wakeFd = -1;
    std::thread _thread;
};

}  // namespace host
}  // namespace kite
