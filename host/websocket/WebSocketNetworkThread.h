#pragma once

#include <poll.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/BackgroundThreads.h"

namespace kite {
namespace host {

class WebSocketConnection;

// The one thread that serves every WebSocket connection of the process: it waits on all
// their sockets at once and wakes for what the clients ask of it. It is listed with the
// runtime's background threads: the application's end and a restart of the script machine
// stop and join it, so it never runs on into the process's teardown, and the connections
// it served fail as lost. The next connection starts it again.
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
    // Main thread. Waits for the thread to return, then ends every connection it served.
    void stop();
    // Whether the thread runs now (for tests of the stop).
    bool isRunning() const;

private:
    WebSocketNetworkThread();
    void run();
    // Starts the thread unless it runs or is being stopped (lock held); false when it
    // could not be started.
    bool ensureThread();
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
    // The thread's while it runs, the stopper's once it has returned.
    std::vector<std::shared_ptr<WebSocketConnection>> _connections;
    std::thread _thread;
    // Last: removed from the list before what its stop reads goes.
    BackgroundThreads::Listing _listing{[this] { stop(); }};
};

}  // namespace host
}  // namespace kite
