/*
 * Runs a Node server process for WebSocket tests and reads back what it recorded. A successful
 * start comes first, because it fills in the ports that the URLs and recordOf use. The two waits
 * differ: pumpMainQueueUntil runs main-queue tasks on the calling thread, while waitForRecord only
 * polls over HTTP and sleeps. makeTestCertificates is independent of the peer and can make the
 * files that Tls names.
 */
#include "tests/network/support/WebSocketPeer.h"

#include "host/app/RunLoop.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

namespace kite {
namespace testing {

WebSocketPeer::~WebSocketPeer() { stop(); }

// The caller owns the returned peer and must delete it; a peer that failed to start is deleted
// here.
WebSocketPeer* WebSocketPeer::startForSuite(std::string* why, const Tls* tls) {
    auto* peer = new WebSocketPeer();
    if (peer->start(why, tls)) return peer;
    delete peer;
    return nullptr;
}

bool pumpMainQueueUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // limit of zero. A long task in drainQueue can overrun the limit, as the deadline is
        // checked only between rounds.
        if (std::chrono::steady_clock::now() > deadline) return false;
        host::RunLoop::getMain().drainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string WebSocketPeer::peerFolder() {
    const char* source = std::getenv("KITE_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/tests/network/ws-peer";
}

bool WebSocketPeer::isInstalled() const {
    return std::filesystem::exists(peerFolder() + "/node_modules/ws/package.json");
}

bool WebSocketPeer::start(std::string* why, const Tls* tls) {
    if (!isInstalled()) {
        *why = "the ws peer is not installed (scripts/setup.sh runs npm ci in tests/network/ws-peer)";
        return false;
    }
    std::vector<std::string> arguments;
    if (tls != nullptr) arguments = {"--cert", tls->certificateFile, "--key", tls->keyFile};
    if (!_process.start(peerFolder() + "/server.js", arguments, why)) return false;
    _wsPort = _process.port("ws");
    _rawPort = _process.port("raw");
    _wssPort = _process.port("wss");
    // Only these two ports are required; _wssPort may stay 0 on success.
    if (_wsPort == 0 || _rawPort == 0) {
        *why = "the peer did not report its ports: " + _process.portsLine();
        stop();
        return false;
    }
    return true;
}

void WebSocketPeer::stop() { _process.stop(); }

std::string WebSocketPeer::recordOf(const std::string& path) const {
    return NodePeerProcess::httpGet(_wsPort, "/log" + path);
}

// At least one request is made, and the pattern may match anywhere in the record, so anchor it
// where the whole text counts.
bool WebSocketPeer::waitForRecord(const std::string& path, const std::string& pattern, std::string* record) const {
    const std::regex expected(pattern);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        *record = recordOf(path);
        if (std::regex_search(*record, expected)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The order of the commands matters: the last one signs the server's request with the CA's key and
// adds the DNS name from the .ext file, all made by the commands before it.
bool makeTestCertificates(const std::string& folder, const std::string& serverName, const std::string& prefix) {
    const std::string ca = folder + "/" + prefix + "ca";
    const std::string server = folder + "/" + prefix + "server";
    const std::string quiet = " >/dev/null 2>&1";
    const std::string commands[] = {
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Kite-Test-CA -keyout " + ca + ".key -out " + ca +
            ".pem" + quiet,
        "openssl req -newkey rsa:2048 -nodes -subj /CN=" + serverName + " -keyout " + server + ".key -out " + server +
            ".csr" + quiet,
        "printf 'subjectAltName=DNS:" + serverName + "\\n' > " + server + ".ext",
        "openssl x509 -req -in " + server + ".csr -CA " + ca + ".pem -CAkey " + ca + ".key -CAcreateserial -days 2 -out " +
            server + ".pem -extfile " + server + ".ext" + quiet,
    };
    for (const std::string& command : commands) {
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}

}  // namespace testing
}  // namespace kite
