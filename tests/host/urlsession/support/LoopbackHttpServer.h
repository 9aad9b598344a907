#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kite {
namespace testing {

// A small HTTP/1.1 server on 127.0.0.1 for the transfer tests: one request per
// connection, handlers by path, and gates that hold a handler until the test opens them.
class LoopbackHttpServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method;
        std::string path;
        std::string target;  // the path with its query, as requested
        std::map<std::string, std::string> headers;  // lower-case names
        std::string body;

        std::string header(const std::string& lowerCaseName) const;
    };

    class Exchange {
    public:
        Exchange(LoopbackHttpServer& server, int socket, Request request);
        const Request& request() const { return _request; }
        // Raw bytes; false once the peer is gone.
        bool send(const std::string& bytes);
        void respond(int status, const Headers& headers, const std::string& body);
        // A body that honours "Range: bytes=N-" (and If-Range against the ETag).
        void respondWithRanges(const std::string& body, const std::string& etag);
        // Blocks until the gate is opened or the server stops; false when it stopped.
        bool waitForGate(const std::string& gate);

    private:
        LoopbackHttpServer& _server;
        int _socket;
        Request _request;
    };

    using Handler = std::function<void(Exchange&)>;

    static std::string statusLine(int status);
    // A port on 127.0.0.1 that nothing listens on.
    static uint16_t closedPort();

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Before start. Paths are matched without their query; others answer 404.
    void route(const std::string& path, Handler handler);
    bool start();
    void stop();
    std::string url(const std::string& path) const;

    std::vector<Request> requests() const;
    size_t requestCount(const std::string& path) const;
    void openGate(const std::string& gate);
    // How many handlers wait at the gate now.
    size_t waitingAt(const std::string& gate) const;
    // Waits (bounded) until `count` handlers wait at the gate.
    bool awaitWaiting(const std::string& gate, size_t count) const;

private:
    void acceptLoop();
    void serve(int socket);
    bool readRequest(int socket, Request* request);

    int _listenSocket = -1;
    uint16_t _port = 0;
    std::map<std::string, Handler> _routes;
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopping = false;
    std::vector<std::thread> _connections;
    std::set<int> _openSockets;
    std::vector<Request> _requests;
    std::set<std::string> _openGates;
    std::map<std::string, size_t> _waiting;
};

}  // namespace testing
}  // namespace kite
