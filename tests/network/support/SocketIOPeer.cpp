/*
 * Starts the Socket.IO peer script through NodePeerProcess and turns its servers into ports, URLs
 * and received frames. startForSuite() returns a peer, owned by the caller, only after start() has
 * found the installed package and the ports it needs. Frames and the scripted mode travel over
 * plain HTTP, apart from the sockets under test. Fetching frames uses them up, so waitForFrames()
 * joins the batches itself.
 */
#include "tests/network/support/SocketIOPeer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

namespace kite {
namespace testing {

namespace {

// These are the keys looked up in the peer's JSON line; a key missing there gives port 0.
const char* portName(SocketIOPeer::Server server) {
    switch (server) {
        case SocketIOPeer::Server::V1: return "v1";
        case SocketIOPeer::Server::V1Secure: return "v1s";
        case SocketIOPeer::Server::V09: return "v09";
        case SocketIOPeer::Server::Scripted: return "scripted";
    }
    return "";
}

// "[a,b]" + "[c]" → "[a,b,c]"
std::string joinedArrays(const std::string& first, const std::string& second) {
    // Two characters or fewer means "[]" or the "" of a failed request, so the other side is
    // returned without a stray comma.
    if (first.size() <= 2) return second;
    if (second.size() <= 2) return first;
    return first.substr(0, first.size() - 1) + "," + second.substr(1);
}

}  // namespace

SocketIOPeer* SocketIOPeer::startForSuite(std::string* why, const Tls* tls) {
    auto* peer = new SocketIOPeer();
    if (peer->start(why, tls)) return peer;
    delete peer;
    return nullptr;
}

std::string SocketIOPeer::peerFolder() {
    const char* source = std::getenv("KITE_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/network/sio-peer";
}

bool SocketIOPeer::start(std::string* why, const Tls* tls) {
    if (!std::filesystem::exists(peerFolder() + "/node_modules/socket.io-1/package.json")) {
        *why = "the Socket.IO peer is not installed (scripts/setup.sh runs npm ci in tests/network/sio-peer)";
        return false;
    }
    std::vector<std::string> arguments;
    if (tls != nullptr) arguments = {"--cert", tls->certificateFile, "--key", tls->keyFile};
    if (!_process.start(peerFolder() + "/server.js", arguments, why)) return false;
    // The secure port is not required here, because the peer has one only when it is given a
    // certificate.
    if (port(Server::V1) == 0 || port(Server::V09) == 0 || port(Server::Scripted) == 0) {
        *why = "the peer did not report its ports: " + _process.portsLine();
        _process.stop();
        return false;
    }
    return true;
}

uint16_t SocketIOPeer::port(Server server) const { return _process.port(portName(server)); }

std::string SocketIOPeer::url(Server server, const std::string& path, const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port(server)) + path;
}

std::string SocketIOPeer::takeFrames(Server server) const {
    // httpGet() speaks plain HTTP, so the frames of the secure server are fetched through the port
    // of V1.
    return NodePeerProcess::httpGet(port(server == Server::V1Secure ? Server::V1 : server), "/frames");
}

// The pattern is searched in everything gathered so far, so it may span frames from several
// fetches.
bool SocketIOPeer::waitForFrames(Server server, const std::string& pattern, std::string* frames,
                                 const std::function<void()>& idle) const {
    const std::regex expected(pattern);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    frames->clear();
    for (;;) {
        *frames = joinedArrays(*frames, takeFrames(server));
        if (std::regex_search(*frames, expected)) return true;
        // The time is checked after the match, so the last batch fetched still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        // About 5 ms pass between two fetches, with idle() run five times so that the caller's own
        // work goes on.
        for (int i = 0; i < 5; ++i) {
            idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void SocketIOPeer::setScriptedMode(const std::string& mode) const {
    NodePeerProcess::httpGet(port(Server::Scripted), "/mode/" + mode);
}

}  // namespace testing
}  // namespace kite
