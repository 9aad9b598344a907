/*
 * Moves bytes over one non-blocking socket, through OpenSSL once startTls has run and with plain
 * recv and send otherwise. The calls build on each other: startConnect, finishConnect once the
 * socket polls ready, then for a secure link startTls and repeated continueTls, and after that
 * read and write. Nothing here waits. An operation that cannot go on returns WantRead or
 * WantWrite, and the caller polls for that and calls again. Both transports fold their errors into
 * the same Io values, with text in *failure when the result is Failed.
 */
#include "host/websocket/WebSocketChannel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/urlsession/TransportSettings.h"

namespace kite {
namespace host {

namespace {

std::string systemFailure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// A rejected certificate is looked for first, since its reason says more than the general
// handshake error left in the queue. Otherwise the oldest queued error is used and the rest are
// dropped, so they cannot be taken for the cause of a later failure.
std::string tlsFailureText(SSL* ssl) {
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
        return std::string("The certificate for this server is invalid: ") + X509_verify_cert_error_string(verify);
    }
    const unsigned long queued = ERR_get_error();
    ERR_clear_error();
    if (queued == 0) return "A TLS error occurred";
    char text[256];
    ERR_error_string_n(queued, text, sizeof text);
    return std::string("A TLS error occurred: ") + text;
}

bool isNumericHost(const std::string& host) { return TransportSettings::isNumericAddress(host); }

}  // namespace

// SSL_set_fd leaves the descriptor to this class, so it is closed here and SSL_free does not close
// it a second time.
WebSocketChannel::~WebSocketChannel() {
    shutDown();
    if (_ssl != nullptr) SSL_free(_ssl);
    if (_context != nullptr) SSL_CTX_free(_context);
}

// Can be called repeatedly, because _fd goes back to -1. The TLS objects stay until the
// destructor, so isSecure keeps its answer after the socket is gone.
void WebSocketChannel::shutDown() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

bool WebSocketChannel::startConnect(const sockaddr* address, socklen_t length, std::string* failure) {
    // Drops the socket of an earlier attempt, which lets a caller try several addresses on one
    // channel.
    shutDown();
    _fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        *failure = systemFailure("Could not make a socket", errno);
        return false;
    }
    const int on = 1;
    // Messages are written whole; waiting to fill segments only adds latency.
    setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A non-blocking connect normally reports EINPROGRESS; that counts as started, and
    // finishConnect learns the outcome.
    if (::connect(_fd, address, length) == 0 || errno == EINPROGRESS) return true;
    *failure = systemFailure("Could not connect to the server", errno);
    // Comes after the failure text is built, because close may change errno.
    shutDown();
    return false;
}

// Call it only after poll has reported the socket: SO_ERROR is also 0 while a connect is still
// under way, which would read as Done here.
WebSocketChannel::Io WebSocketChannel::finishConnect(std::string* failure) {
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == EINPROGRESS || error == EALREADY) return Io::WantWrite;
    if (error != 0) {
        *failure = systemFailure("Could not connect to the server", error);
        return Io::Failed;
    }
    return Io::Done;
}

bool WebSocketChannel::startTls(const std::string& hostName, bool verifies, std::string* failure) {
    _context = SSL_CTX_new(TLS_client_method());
    if (_context == nullptr) {
        *failure = "Could not set up TLS";
        return false;
    }
    SSL_CTX_set_min_proto_version(_context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(_context);
    const std::string anchors = TransportSettings::getShared().getExtraTrustAnchorsFile();
    // The file joins the system's anchors instead of replacing them.
    if (!anchors.empty() && SSL_CTX_load_verify_locations(_context, anchors.c_str(), nullptr) != 1) {
        // An anchors file that does not load is passed over, and its errors are cleared so that
        // they do not show up in a later TLS result.
        ERR_clear_error();
    }
    SSL_CTX_set_verify(_context, verifies ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    _ssl = SSL_new(_context);
    if (_ssl == nullptr || SSL_set_fd(_ssl, _fd) != 1) {
        *failure = "Could not set up TLS";
        return false;
    }
    // Partial writes let SSL_write report progress before the whole buffer is out, and a retry may
    // pass the same bytes from a different address.
    SSL_set_mode(_ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A numeric host is matched against the certificate's IP entries and sends no server name,
    // since that extension carries DNS names only. The name branch also refuses partial wildcards
    // such as w*.example.com.
    if (isNumericHost(hostName)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(_ssl), hostName.c_str());
    } else {
        SSL_set_tlsext_host_name(_ssl, hostName.c_str());
        SSL_set_hostflags(_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(_ssl, hostName.c_str());
    }
    SSL_set_connect_state(_ssl);
    return true;
}

// Must directly follow the failed SSL call, with the error queue cleared before that call; stale
// entries would change what SSL_get_error returns. Either direction may be wanted by either
// operation, so a write can answer WantRead.
WebSocketChannel::Io WebSocketChannel::tlsResult(int result, std::string* failure) {
    switch (SSL_get_error(_ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return Io::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return Io::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Io::Closed;
        case SSL_ERROR_SYSCALL:
            if (ERR_peek_error() == 0) {
                // With nothing queued, errno decides. Zero means the stream ended without a TLS
                // close alert, which is treated like a reset: Closed, not Failed.
                if (errno == 0 || errno == ECONNRESET || errno == EPIPE) return Io::Closed;
                *failure = systemFailure("The connection failed", errno);
                return Io::Failed;
            }
            [[fallthrough]];
        default:
            *failure = tlsFailureText(_ssl);
            return Io::Failed;
    }
}

WebSocketChannel::Io WebSocketChannel::continueTls(std::string* failure) {
    ERR_clear_error();
    const int result = SSL_do_handshake(_ssl);
    if (result == 1) return Io::Done;
    const Io io = tlsResult(result, failure);
    // A server that hangs up before the handshake is complete has not ended a working connection,
    // so Closed becomes Failed with a text.
    if (io == Io::Closed) {
        *failure = tlsFailureText(_ssl);
        return Io::Failed;
    }
    return io;
}

// The capacity must be above zero, since a recv of 0 bytes returns 0 and would be taken for the
// end of the stream.
WebSocketChannel::Io WebSocketChannel::read(char* buffer, size_t capacity, size_t* got, std::string* failure) {
    *got = 0;
    if (_ssl != nullptr) {
        ERR_clear_error();
        // tlsResult reads errno, and a value left by an earlier call would look like this one's
        // error.
        errno = 0;
        const int result = SSL_read(_ssl, buffer, static_cast<int>(capacity));
        if (result > 0) {
            *got = static_cast<size_t>(result);
            return Io::Done;
        }
        return tlsResult(result, failure);
    }
    const ssize_t result = ::recv(_fd, buffer, capacity, 0);
    if (result > 0) {
        *got = static_cast<size_t>(result);
        return Io::Done;
    }
    if (result == 0) return Io::Closed;
    // An interrupted call is reported as WantRead too; the data is still there, so the next poll
    // returns at once.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WantRead;
    if (errno == ECONNRESET) return Io::Closed;
    *failure = systemFailure("The connection failed", errno);
    return Io::Failed;
}

WebSocketChannel::Io WebSocketChannel::write(const char* bytes, size_t length, size_t* wrote, std::string* failure) {
    *wrote = 0;
    if (_ssl != nullptr) {
        ERR_clear_error();
        errno = 0;
        // SSL_write takes an int, so a longer buffer goes out in pieces of at most 1 GiB, and
        // *wrote tells the caller where to go on.
        const int result = SSL_write(_ssl, bytes, static_cast<int>(std::min<size_t>(length, 1 << 30)));
        if (result > 0) {
            *wrote = static_cast<size_t>(result);
            return Io::Done;
        }
        return tlsResult(result, failure);
    }
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, reported below as Closed, instead of
    // a SIGPIPE that would end the process.
    const ssize_t result = ::send(_fd, bytes, length, MSG_NOSIGNAL);
    if (result >= 0) {
        *wrote = static_cast<size_t>(result);
        return Io::Done;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Io::WantWrite;
    if (errno == ECONNRESET || errno == EPIPE) return Io::Closed;
    *failure = systemFailure("The connection failed", errno);
    return Io::Failed;
}

bool WebSocketChannel::hasBufferedInput() const { return _ssl != nullptr && SSL_pending(_ssl) > 0; }

}  // namespace host
}  // namespace kite
