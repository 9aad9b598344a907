#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tests/network/support/NodePeerProcess.h"

namespace kite {
namespace testing {

// The Node peers of tests/network/ws-peer/server.js, started on ephemeral loopback ports
// and ended with this object. The ws@8 echo server records per path what each connection
// sent; the raw peer misbehaves as /case/<name> says.
class WebSocketPeer {
public:
    struct Tls {
        std::string certificateFile;
        std::string keyFile;
    };

    WebSocketPeer() = default;
    ~WebSocketPeer();
    WebSocketPeer(const WebSocketPeer&) = delete;
    WebSocketPeer& operator=(const WebSocketPeer&) = delete;

    // A started peer for a suite; null (with *why) when it cannot run.
    static WebSocketPeer* startForSuite(std::string* why, const Tls* tls = nullptr);

    // False (with *why) when node or the installed ws package is missing or the peer does
    // not report its ports in time.
    bool start(std::string* why, const Tls* tls = nullptr);
    bool isInstalled() const;

    uint16_t wsPort() const { return _wsPort; }
    uint16_t wssPort() const { return _wssPort; }
    uint16_t rawPort() const { return _rawPort; }
    std::string wsUrl(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(_wsPort) + path; }
    std::string rawUrl(const std::string& name) const {
        return "ws://127.0.0.1:" + std::to_string(_rawPort) + "/case/" + name;
    }

    // The JSON record of a path ("null" for a path no connection used); "" when the
    // control request failed.
    std::string recordOf(const std::string& path) const;
    // Asks again until the record matches the regular expression (the server records a
    // close once its side of it is done) or a generous deadline passes; the last record
    // into *record.
    bool waitForRecord(const std::string& path, const std::string& pattern, std::string* record) const;

    static std::string peerFolder();

private:
    void stop();

    NodePeerProcess _process;
    uint16_t _wsPort = 0;
    uint16_t _wssPort = 0;
    uint16_t _rawPort = 0;
};

// Runs the main queue until the condition holds; false at the (generous) deadline.
bool pumpMainQueueUntil(const std::function<bool()>& condition,
                        std::chrono::seconds limit = std::chrono::seconds(30));

// A test CA and a server certificate it signed for the given DNS name, made by the
// openssl command into folder: ca.pem, server.pem, server.key. False when it failed.
bool makeTestCertificates(const std::string& folder, const std::string& serverName, const std::string& prefix);

}  // namespace testing
}  // namespace kite

// In a test's SetUp: a suite whose peer could not start fails under CI and is skipped elsewhere.
#define KITE_REQUIRE_WEBSOCKET_PEER(peer, why)               \
    do {                                                     \
        if ((peer) == nullptr) {                             \
            if (std::getenv("CI") != nullptr) FAIL() << why; \
            GTEST_SKIP() << why;                             \
        }                                                    \
    } while (0)
