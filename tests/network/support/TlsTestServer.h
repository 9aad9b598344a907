#pragma once

#include <sys/types.h>

#include <string>

namespace kite {
namespace testing {

// A test CA, a 127.0.0.1 certificate it signed (also as "cert.der"), an unrelated
// self-signed certificate ("other.der"), all made with the openssl tool in a scratch
// folder, and an HTTPS server using the 127.0.0.1 certificate.
class TlsTestServer {
public:
    TlsTestServer() = default;
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // False when the tools are missing or the server did not come up. The server shows
    // "<certificate>.pem" with its key: "server", the CA's, or "other", the self-signed one.
    bool start(const std::string& certificate = "server");
    std::string url(const std::string& path) const;
    const std::string& folder() const { return _folder; }
    std::string caFile() const { return _folder + "/ca.pem"; }

private:
    bool makeCertificates();

    std::string _folder;
    pid_t _server = -1;
    int _port = 0;
};

}  // namespace testing
}  // namespace kite
