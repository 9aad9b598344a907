/*
 * Answers HTTP requests over real loopback sockets. start() binds a port and launches the accept
 * thread, which hands each accepted connection to a thread of its own; that thread reads one
 * request, records it, runs the handler routed to its path and closes the socket. Handlers answer
 * through an Exchange and may block at a named gate. One mutex guards the open sockets, connection
 * threads, recorded requests and gates, and one condition variable announces gate changes and
 * shutdown. Routes are read without that mutex, so they must be in place before start().
 */
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace kite {
namespace testing {

namespace {

constexpr size_t kMaximumHeaderBytes = 64 * 1024;

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so the character is taken as
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

}  // namespace

// Keys are stored in lower case and compared exactly, so the name must already be lower case. A
// missing header and an empty one both give an empty string.
std::string LoopbackHttpServer::Request::header(const std::string& lowerCaseName) const {
    auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

// Binding with port 0 lets the kernel pick a free port; getsockname reads the number back, and the
// socket is closed without ever listening.
uint16_t LoopbackHttpServer::closedPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

std::string LoopbackHttpServer::statusLine(int status) {
    const char* reason = status == 200 ? "OK" : status == 206 ? "Partial Content" : status == 404 ? "Not Found" : "Status";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
}

LoopbackHttpServer::Exchange::Exchange(LoopbackHttpServer& server, int socket, Request request)
    : _server(server), _socket(socket), _request(std::move(request)) {}

bool LoopbackHttpServer::Exchange::send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed peer into an error return instead of a SIGPIPE that would end the test
        // process.
        ssize_t count = ::send(_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// Content-Length is computed from the body and Connection: close is added here, so callers pass
// only their extra headers. The 404 text "no such page", for example, goes out with
// Content-Length: 12.
void LoopbackHttpServer::Exchange::respond(int status, const Headers& headers, const std::string& body) {
    std::string text = statusLine(status) + "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& header : headers) text += header.first + ": " + header.second + "\r\n";
    text += "Connection: close\r\n\r\n" + body;
    send(text);
}

void LoopbackHttpServer::Exchange::respondWithRanges(const std::string& body, const std::string& etag) {
    std::string range = _request.header("range");
    std::string ifRange = _request.header("if-range");
    // An If-Range that differs from the current ETag means the client holds part of another
    // version, so it gets the whole body instead of a continuation.
    bool ranged = range.rfind("bytes=", 0) == 0 && (ifRange.empty() || ifRange == etag);
    size_t start = ranged ? std::stoul(range.substr(6)) : 0;
    // A start at or past the end also gets the full body. This keeps an empty body out of the 206
    // branch, where size() - 1 would wrap around.
    if (!ranged || start >= body.size()) {
        respond(200, {{"ETag", etag}, {"Accept-Ranges", "bytes"}}, body);
        return;
    }
    // With a 10-byte body, "bytes=4-" gives start 4, since stoul stops at the dash; the header
    // becomes "bytes 4-9/10" and the last 6 bytes are sent.
    std::string contentRange =
        "bytes " + std::to_string(start) + "-" + std::to_string(body.size() - 1) + "/" + std::to_string(body.size());
    respond(206, {{"ETag", etag}, {"Accept-Ranges", "bytes"}, {"Content-Range", contentRange}}, body.substr(start));
}

bool LoopbackHttpServer::Exchange::waitForGate(const std::string& gate) {
    std::unique_lock<std::mutex> lock(_server._mutex);
    // Counted and announced before blocking, so a test in awaitWaiting() wakes once the handler
    // has really arrived.
    ++_server._waiting[gate];
    _server._changed.notify_all();
    // Opened gates stay in the set, so a handler arriving later passes straight through. The wait
    // releases the mutex, which openGate() and stop() need.
    _server._changed.wait(lock, [&] { return _server._stopping || _server._openGates.count(gate) > 0; });
    --_server._waiting[gate];
    _server._changed.notify_all();
    return !_server._stopping;
}

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

void LoopbackHttpServer::route(const std::string& path, Handler handler) { _routes[path] = std::move(handler); }

bool LoopbackHttpServer::start() {
    _listenSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_listenSocket < 0) return false;
    int reuse = 1;
    setsockopt(_listenSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(_listenSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(_listenSocket, 64) != 0) {
        return false;
    }
    // Port 0 was requested, so the port actually assigned has to be read back before url() can use
    // it.
    socklen_t length = sizeof(address);
    getsockname(_listenSocket, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// Shuts down in order: flag and open sockets, gate waiters, accept thread, connection threads. A
// second call returns at once, so the destructor may follow an explicit stop().
void LoopbackHttpServer::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping || _listenSocket < 0) return;
        _stopping = true;
        // Shutting a socket down unblocks a thread sitting in recv or send on it; closing is left
        // to serve(), which owns the descriptor.
        for (int socket : _openSockets) shutdown(socket, SHUT_RDWR);
    }
    _changed.notify_all();
    shutdown(_listenSocket, SHUT_RDWR);
    _acceptThread.join();
    close(_listenSocket);
    // The accept thread has been joined, so no connection can be added any more. The threads are
    // moved out and joined without the mutex because serve() takes it to finish, and holding it
    // here would deadlock.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        connections.swap(_connections);
    }
    for (auto& connection : connections) connection.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

size_t LoopbackHttpServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_requests.begin(), _requests.end(), [&](const Request& request) { return request.path == path; }));
}

void LoopbackHttpServer::openGate(const std::string& gate) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _openGates.insert(gate);
    }
    _changed.notify_all();
}

size_t LoopbackHttpServer::waitingAt(const std::string& gate) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _waiting.find(gate);
    return found == _waiting.end() ? 0 : found->second;
}

// Waits at most ten seconds and returns false if fewer than count handlers have arrived by then.
bool LoopbackHttpServer::awaitWaiting(const std::string& gate, size_t count) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::seconds(10), [&] {
        auto found = _waiting.find(gate);
        return found != _waiting.end() && found->second >= count;
    });
}

void LoopbackHttpServer::acceptLoop() {
    while (true) {
        int socket = accept(_listenSocket, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(_mutex);
        // Checked under the mutex that stop() holds while setting the flag: a new socket is either
        // registered before stop() walks the open ones, or closed here.
        if (socket < 0 || _stopping) {
            if (socket >= 0) close(socket);
            return;
        }
        _openSockets.insert(socket);
        _connections.emplace_back([this, socket] { serve(socket); });
    }
}

void LoopbackHttpServer::serve(int socket) {
    Request request;
    if (readRequest(socket, &request)) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Recorded before the handler runs, so a test can see the request while its handler is
            // still held at a gate. Requests that end in 404 are recorded too.
            _requests.push_back(request);
        }
        auto found = _routes.find(request.path);
        Exchange exchange(*this, socket, request);
        if (found != _routes.end()) {
            found->second(exchange);
        } else {
            exchange.respond(404, {{"Content-Type", "text/plain"}}, "no such page");
        }
    }
    // Erasing and closing under one lock keeps stop() from shutting down a descriptor number that
    // the system has already reused.
    std::lock_guard<std::mutex> lock(_mutex);
    _openSockets.erase(socket);
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

// Returns false when the peer closes early, the header grows past the limit or the request line
// lacks two spaces; serve() then closes the connection without an answer.
bool LoopbackHttpServer::readRequest(int socket, Request* request) {
    std::string received;
    char buffer[4096];
    size_t headerEnd;
    // Searches all that was received so far, so a blank line split between two recv calls is still
    // found.
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        ssize_t count = recv(socket, buffer, sizeof(buffer), 0);
        if (count <= 0 || received.size() > kMaximumHeaderBytes) return false;
        received.append(buffer, static_cast<size_t>(count));
    }
    std::string head = received.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
    request->method = requestLine.substr(0, firstSpace);
    std::string target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request->target = target;
    // "/file?x=1" gives the path "/file"; without a question mark, find returns npos and substr
    // keeps the whole target.
    request->path = target.substr(0, target.find('?'));
    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        size_t next = head.find("\r\n", position);
        if (next == std::string::npos) next = head.size();
        std::string line = head.substr(position, next - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos) request->headers[lowerCase(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
        position = next + 2;
    }
    // The recv calls that completed the header may already have brought in the start of the body.
    request->body = received.substr(headerEnd + 4);
    // The leading zero makes a missing header parse as 0, while "12" becomes "012" and still reads
    // as decimal 12.
    size_t bodyLength = std::stoul("0" + request->header("content-length"));
    while (request->body.size() < bodyLength) {
        ssize_t count = recv(socket, buffer, sizeof(buffer), 0);
        if (count <= 0) return false;
        request->body.append(buffer, static_cast<size_t>(count));
    }
    return true;
}

}  // namespace testing
}  // namespace kite
