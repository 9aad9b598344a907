#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace kite {
namespace host {

// One non-blocking TCP connection, optionally wrapped in TLS whose server certificate is
// checked against the system's anchors, the transport settings' extra anchors and the
// host name. Network thread only.
class WebSocketChannel {
public:
    enum class Io { Done, WantRead, WantWrite, Closed, Failed };

    WebSocketChannel() = default;
    ~WebSocketChannel();
    WebSocketChannel(const WebSocketChannel&) = delete;
    WebSocketChannel& operator=(const WebSocketChannel&) = delete;

    // Starts connecting; false (with *failure) when the socket cannot even be made.
    bool startConnect(const sockaddr* address, socklen_t length, std::string* failure);
    // Done once connected; WantWrite while still connecting.
    Io finishConnect(std::string* failure);
    bool startTls(const std::string& hostName, bool verifies, std::string* failure);
    Io continueTls(std::string* failure);

    Io read(char* buffer, size_t capacity, size_t* got, std::string* failure);
    Io write(const char* bytes, size_t length, size_t* wrote, std::string* failure);
    // Ends the connection at once (no TLS close alert is waited for).
    void shutDown();

    int getFd() const { return _fd; }
    bool isSecure() const { return _ssl != nullptr; }
    // TLS may hold decrypted bytes the socket no longer shows as readable.
    bool hasBufferedInput() const;

private:
    Io tlsResult(int result, std::string* failure);

    int _fd = -1;
    SSL_CTX* _context = nullptr;
    SSL* _ssl = nullptr;
};

}  // namespace host
}  // namespace kite
