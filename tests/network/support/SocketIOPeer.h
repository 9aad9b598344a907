#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tests/network/support/NodePeerProcess.h"

namespace kite {
namespace testing {

// The Node peers of tests/network/sio-peer/server.js: socket.io 1.7.4 (also over TLS when
// given a certificate), socket.io 0.9.19 and the scripted peer, on ephemeral loopback ports.
class SocketIOPeer {
public:
    enum class Server { V1, V1Secure, V09, Scripted };

    struct Tls {
        std::string certificateFile;
        std::string keyFile;
    };

    // A started peer for a suite; null (with *why) when it cannot run.
    static SocketIOPeer* startForSuite(std::string* why, const Tls* tls = nullptr);

    uint16_t port(Server server) const;
    // "<scheme>://127.0.0.1:<port><path>"
    std::string url(Server server, const std::string& path, const char* scheme = "ws") const;
    // The frames the server received since the last call, as a JSON array of texts.
    std::string takeFrames(Server server) const;
    // Waits (generously) until the server's frames, gathered across calls, match the
    // pattern, running idle between two looks; all of them into *frames.
    bool waitForFrames(Server server, const std::string& pattern, std::string* frames,
                       const std::function<void()>& idle) const;
    // What the scripted peer answers and sends from now on.
    void setScriptedMode(const std::string& mode) const;

    static std::string peerFolder();

private:
    bool start(std::string* why, const Tls* tls);

    NodePeerProcess _process;
};

}  // namespace testing
}  // namespace kite
