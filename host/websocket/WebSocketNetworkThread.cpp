#include "host/websocket/WebSocketNetworkThread.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <utility>

#include "foundation/ThreadCensus.h"
#include "host/app/RunLoop.h"
#include "host/websocket/WebSocketConnection.h"

namespace kite {
namespace host {

namespace {

// How long a stream's input may gather before the thread listens on the sockets again:
// a sleeper on a socket is woken, at the sender's cost, by every segment the server
// writes, one a message for small ones; a moment's wait turns those into one read of
// many. Short beside a frame, and only taken while messages stream in.
constexpr auto kStreamGathering = std::chrono::microseconds(200);

bool anyReceivingStream(const std::vector<std::shared_ptr<WebSocketConnection>>& connections) {
    return std::any_of(connections.begin(), connections.end(),
                       [](const auto& connection) { return connection->isReceivingStream(); });
}

int pollTimeoutFor(const std::vector<std::shared_ptr<WebSocketConnection>>& connections,
                   WebSocketConnection::Clock::time_point now) {
    std::optional<WebSocketConnection::Clock::time_point> earliest;
    for (const auto& connection : connections) {
        std::optional<WebSocketConnection::Clock::time_point> deadline = connection->getDeadline();
        if (deadline && (!earliest || *deadline < *earliest)) earliest = deadline;
    }
    if (!earliest) return -1;
    if (*earliest <= now) return 0;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*earliest - now).count() + 1;
    return static_cast<int>(std::min<int64_t>(wait, 60000));
}

}  // namespace

WebSocketNetworkThread& WebSocketNetworkThread::getShared() {
    // The main queue the connections post to must outlive this thread, and OpenSSL's exit
    // clean-up must come after the thread has ended and given back its per-thread state.
    RunLoop::getMain();
    OPENSSL_init_ssl(0, nullptr);
    static WebSocketNetworkThread thread;
    return thread;
}

WebSocketNetworkThread::WebSocketNetworkThread() { _wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

WebSocketNetworkThread::~WebSocketNetworkThread() {
    stop();
    if (_wakeFd >= 0) ::close(_wakeFd);
}

bool WebSocketNetworkThread::ensureThread() {
    if (_thread.joinable() || _stopping) return true;
    // Thread creation reports its failure by throwing; it stops here as a false.
    try {
        _thread = std::thread([this, counted = ThreadCensus::Member("WebSocket network")] { run(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void WebSocketNetworkThread::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        thread = std::move(_thread);
    }
    wake();
    if (thread.joinable()) thread.join();
    std::vector<std::shared_ptr<WebSocketConnection>> unserved;
    {
        // Connections added while the thread was being joined are among these; those
        // added from here on start the thread again.
        std::lock_guard<std::mutex> lock(_mutex);
        unserved.swap(_connections);
        unserved.insert(unserved.end(), _incoming.begin(), _incoming.end());
        _incoming.clear();
        _served = 0;
        _stopping = false;
    }
    // Their clients hear of the end, as of a lost network: one that outlives a restart
    // does not wait for ever.
    for (const auto& connection : unserved) connection->endUnserved();
}

bool WebSocketNetworkThread::isRunning() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _thread.joinable();
}

void WebSocketNetworkThread::add(std::shared_ptr<WebSocketConnection> connection) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        queued = ensureThread();
        if (queued) _incoming.push_back(connection);
    }
    if (queued) {
        wake();
    } else {
        connection->endUnserved();
    }
}

void WebSocketNetworkThread::wake() {
    const uint64_t one = 1;
    ssize_t ignored = ::write(_wakeFd, &one, sizeof one);
    (void)ignored;
}

size_t WebSocketNetworkThread::getConnectionCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _served + _incoming.size();
}

void WebSocketNetworkThread::drainWakeups() {
    uint64_t count = 0;
    while (::read(_wakeFd, &count, sizeof count) > 0) {
    }
}

void WebSocketNetworkThread::letStreamGather(const std::vector<std::shared_ptr<WebSocketConnection>>& connections,
                                             std::vector<pollfd>* requests) {
    // Writing goes on meanwhile: the server must not run out of what it is sent while its
    // answers gather. A wake-up or room to write ends the wait; either is left for the
    // poll that follows to see.
    requests->assign(1, pollfd{_wakeFd, POLLIN, 0});
    for (const auto& connection : connections) {
        pollfd request = connection->getPollRequest();
        request.events &= static_cast<short>(~POLLIN);
        if (request.events == 0) request.fd = -1;
        requests->push_back(request);
    }
    const timespec wait{0, std::chrono::duration_cast<std::chrono::nanoseconds>(kStreamGathering).count()};
    ::ppoll(requests->data(), requests->size(), &wait, nullptr);
}

void WebSocketNetworkThread::takeIncoming(std::vector<std::shared_ptr<WebSocketConnection>>* connections) {
    std::vector<std::shared_ptr<WebSocketConnection>> incoming;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        incoming.swap(_incoming);
    }
    for (auto& connection : incoming) {
        connection->begin();
        connections->push_back(std::move(connection));
    }
}

void WebSocketNetworkThread::run() {
    // A peer that goes away must not end the process: writes report EPIPE instead.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    std::vector<std::shared_ptr<WebSocketConnection>>& connections = _connections;
    std::vector<pollfd> requests;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
        }
        takeIncoming(&connections);
        if (anyReceivingStream(connections)) letStreamGather(connections, &requests);
        requests.assign(1, pollfd{_wakeFd, POLLIN, 0});
        for (const auto& connection : connections) requests.push_back(connection->getPollRequest());
        const int timeout = pollTimeoutFor(connections, WebSocketConnection::Clock::now());
        ::poll(requests.data(), requests.size(), timeout);
        if (requests[0].revents != 0) drainWakeups();
        const auto now = WebSocketConnection::Clock::now();
        for (size_t i = 0; i < connections.size(); ++i) connections[i]->service(requests[i + 1].revents, now);
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const auto& connection) { return connection->isFinished(); }),
                          connections.end());
        std::lock_guard<std::mutex> lock(_mutex);
        _served = connections.size();
    }
}

}  // namespace host
}  // namespace kite
