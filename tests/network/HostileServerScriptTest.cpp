// The built player against hostile servers on loopback, as a game's script meets them:
// for each attack the hostile-servers game plays it through its frames, logs one summary,
// then makes a fresh WebSocket connection and a fresh request and runs on for some frames.
// Each run's peak memory is compared with an idle game's and its longest frame gap with
// what a frame may take.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/network/support/HostileServerBounds.h"
#include "tests/network/support/SocketIOPeer.h"
#include "tests/network/support/TlsTestServer.h"
#include "tests/network/support/WebSocketPeer.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace player = kite::player::testing;
using kite::testing::LoopbackHttpServer;
using kite::testing::SocketIOPeer;
using kite::testing::TlsTestServer;
using kite::testing::WebSocketPeer;

// What the player may keep of one answer (its --max-response-mib), and what the streaming
// servers would send at most, far past it: the client has to be the one that stops.
constexpr uint64_t kMaxResponseMib = 64;
constexpr uint64_t kMostServedBytes = 512ull << 20;
constexpr uint64_t kGzipBombInflatedBytes = 1ull << 30;
constexpr auto kMostServingTime = std::chrono::seconds(20);
// The typed array the game posts to a closed port: the script's copy and the request's
// one fit the bound of that case, a client that copies it once more does not. (Its copy
// is made on the game's frame, about 1 ms a MiB here, so it is kept small.)
constexpr uint64_t kLargePostBytes = 32ull << 20;
constexpr uint64_t kMostLargePostGrowth = kLargePostBytes * 5 / 2 * kite::testing::kLargeBlockPercent / 100;
// The first check of a manifest this large (about 30 MB) holds the parsed manifests, the
// text of the staging manifest and the list of files at once, some 650 MiB; the bound
// still tells a check whose memory is not in proportion to its manifest.
constexpr int kHotUpdateAssets = 300000;
constexpr uint64_t kMostHotUpdateGrowth = 800ull << 20;

// A run whose game waits for an event that never comes ends here, seconds.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kPlayerTimeout = "300";
#else
constexpr const char* kPlayerTimeout = "60";
#endif

// Sends what `next` makes until it makes nothing, the client has gone or the time is up.
void streamBounded(LoopbackHttpServer::Exchange& exchange, const std::function<std::string()>& next) {
    const auto deadline = std::chrono::steady_clock::now() + kMostServingTime;
    for (std::string chunk = next(); !chunk.empty() && std::chrono::steady_clock::now() < deadline; chunk = next()) {
        if (!exchange.send(chunk)) return;
    }
}

// Pieces of 64 KiB up to the served bound.
std::function<std::string()> filler() {
    auto sent = std::make_shared<uint64_t>(0);
    return [sent] {
        if (*sent >= kMostServedBytes) return std::string();
        *sent += 64 * 1024;
        return std::string(64 * 1024, 'z');
    };
}

// A gzip stream of zeros, compressed as it is sent: about 1 MB that inflates to 1 GiB.
class GzipOfZeros {
public:
    GzipOfZeros() { _ready = deflateInit2(&_stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~GzipOfZeros() { deflateEnd(&_stream); }
    GzipOfZeros(const GzipOfZeros&) = delete;
    GzipOfZeros& operator=(const GzipOfZeros&) = delete;

    // The next compressed bytes; empty once the stream has ended.
    std::string next() {
        std::string out;
        while (_ready && !_finished && out.empty()) {
            const int flush = _fed < kGzipBombInflatedBytes ? Z_NO_FLUSH : Z_FINISH;
            if (flush == Z_NO_FLUSH) {
                _stream.next_in = _zeros;
                _stream.avail_in = sizeof(_zeros);
                _fed += sizeof(_zeros);
            }
            do {
                _stream.next_out = _buffer;
                _stream.avail_out = sizeof(_buffer);
                _finished = deflate(&_stream, flush) == Z_STREAM_END;
                out.append(reinterpret_cast<char*>(_buffer), sizeof(_buffer) - _stream.avail_out);
            } while (_stream.avail_out == 0);
        }
        return out;
    }

private:
    z_stream _stream{};
    bool _ready = false;
    bool _finished = false;
    uint64_t _fed = 0;
    unsigned char _zeros[1 << 20] = {};
    unsigned char _buffer[64 * 1024];
};

// A remote manifest of many assets, each new to a local manifest without any.
std::string largeManifest(const std::string& base) {
    std::string text = "{\"version\": \"1.0.1\", \"packageUrl\": \"" + base + "/hot-update/\", \"remoteManifestUrl\": \"" +
                       base + "/hot-update/project.manifest\", \"assets\": {";
    for (int i = 0; i < kHotUpdateAssets; ++i) {
        if (i > 0) text += ", ";
        text += "\"res/raw-assets/folder" + std::to_string(i % 97) + "/asset" + std::to_string(i) +
                ".png\": {\"size\": 12345, \"md5\": \"0123456789abcdef0123456789abcdef\"}";
    }
    return text + "}}";
}

// The server's address without the slash after it.
std::string baseOf(const LoopbackHttpServer& server) {
    const std::string root = server.url("");
    return root.substr(0, root.size() - (root.back() == '/'));
}

// `manifest` is made once the server has started: it names the server.
void addRoutes(LoopbackHttpServer& server, const std::shared_ptr<const std::string>& manifest) {
    server.route("/hello", [](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, "hello"); });
    server.route("/declares-10-gib", [](LoopbackHttpServer::Exchange& e) {
        if (e.send(LoopbackHttpServer::statusLine(200) + "Content-Length: 10737418240\r\n\r\n")) streamBounded(e, filler());
    });
    server.route("/streams-without-a-length", [](LoopbackHttpServer::Exchange& e) {
        if (e.send(LoopbackHttpServer::statusLine(200) + "Connection: close\r\n\r\n")) streamBounded(e, filler());
    });
    server.route("/gzip-bomb", [](LoopbackHttpServer::Exchange& e) {
        if (!e.send(LoopbackHttpServer::statusLine(200) + "Content-Encoding: gzip\r\nConnection: close\r\n\r\n")) return;
        auto bomb = std::make_shared<GzipOfZeros>();
        streamBounded(e, [bomb] { return bomb->next(); });
    });
    server.route("/hot-update/project.manifest",
                 [manifest](LoopbackHttpServer::Exchange& e) { e.respond(200, {}, *manifest); });
}

// The game's adapter is the player's hot-update game's: it keeps native references as a
// game's adapter does, without which the collector takes the handlers given to a socket's
// `on` and their events go nowhere.
std::string gameFolder(const std::string& prelude, const std::string& script) {
    const std::string game = kite::testing::makeScratchFolder("kite-hostile-servers-game");
    std::filesystem::copy(player::fixture("../../../network/fixtures/hostile-servers"), game,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(player::fixture("hot-update/jsb-adapter"), game + "/jsb-adapter",
                          std::filesystem::copy_options::recursive);
    std::ofstream(game + "/main.js") << prelude << script;
    return game;
}

// Plays a game in a folder of its own with a writable folder of its own, both removed after.
player::PlayerRun play(const std::string& prelude, const std::string& script) {
    const std::string game = gameFolder(prelude, script);
    const std::string data = kite::testing::makeScratchFolder("kite-hostile-servers-data");
    player::PlayerRun run = player::runPlayer("'" + game + "' --fps 0 --frames 3000000 --timeout " + kPlayerTimeout +
                                              " --max-response-mib " + std::to_string(kMaxResponseMib) +
                                              " --data-dir '" + data + "'");
    std::error_code ignored;
    std::filesystem::remove_all(game, ignored);
    std::filesystem::remove_all(data, ignored);
    return run;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct AttackCase {
    const char* attack;  // as the game names it, the head of its summary line
    // The whole summary line after the head; its one group, where it has one, a count.
    const char* summary;
    uint64_t mostCount;
    const char* said;  // what the player must also have printed, or ""
    uint64_t mostGrowth;  // over the idle game's peak
    bool needsTls = false;  // against the TLS server, which needs the openssl tool and python3
};

const AttackCase kAttacks[] = {
    {"sio handshake-300-mib", "error resource exceeds maximum size, disconnect", 0, "",
     kite::testing::kMostPlayerGrowthUnderAttack},
    {"sio handshake-not-json", "error The server's handshake answer is malformed, disconnect", 0, "",
     kite::testing::kMostPlayerGrowthUnderAttack},
    {"ws text flood", "messages true, most in a frame ([0-9]+), closed", 512, "",
     kite::testing::kMostPlayerGrowthUnderAttack},
    // A server that sends pings and never reads: the player's memory stays bounded and it
    // runs on. How many pongs reach the server is not counted here: the kernel's socket
    // buffers, which differ between machines, hold many of them before the answering
    // latest-only starts (the WebSocket suite checks that with the connection alone).
    {"ws ping flood", "pongs=[0-9]+ sent=200000 \\| closed", 0, "", kite::testing::kMostPlayerGrowthUnderAttack},
    {"ws never reads", "error, close", 0, "", kite::testing::kMostPlayerGrowthUnderAttack},
    {"sio event flood", "events true, most in a frame ([0-9]+)", 512, "", kite::testing::kMostPlayerGrowthUnderAttack},
    {"xhr declares 10 gib", "loadstart, error after [0-9]+ ms, loadend \\| state 1, status 0, 0 characters", 0,
     "Response failed, error buffer: resource exceeds maximum size", kite::testing::kMostPlayerGrowthUnderAttack},
    {"xhr streams without a length", "loadstart, error after [0-9]+ ms, loadend \\| state 1, status 0, 0 characters", 0,
     "Response failed, error buffer: resource exceeds maximum size", kite::testing::kMostPlayerGrowthUnderAttack},
    {"xhr gzip bomb", "loadstart, error after [0-9]+ ms, loadend \\| state 1, status 0, 0 characters", 0,
     "Response failed, error buffer: resource exceeds maximum size", kite::testing::kMostPlayerGrowthUnderAttack},
    // A refused connection is told at once, not after the request's 10 s time-out.
    {"xhr large post to a closed port", "loadstart, error after ([0-9]+) ms, loadend \\| state 1, status 0, 0 characters",
     2000, "Response failed, error buffer: Could not connect to the server.", kMostLargePostGrowth},
    {"xhr self-signed certificate", "loadstart, error after [0-9]+ ms, loadend \\| state 1, status 0, 0 characters", 0,
     "The certificate for this server is invalid: self-signed certificate", kite::testing::kMostPlayerGrowthUnderAttack,
     true},
    // The manifest's progress, then the new version with every asset listed to download.
    {"hot update", "5 @manifest, 3 \\| state 9, files 300000 \\| [0-9]+ ms", 0, "",
     kMostHotUpdateGrowth * kite::testing::kPaddingFactor},
};

// Names the case in gtest's messages.
void PrintTo(const AttackCase& c, std::ostream* out) { *out << c.attack; }

class HostileServerScriptTest : public ::testing::TestWithParam<AttackCase> {
protected:
    static void SetUpTestSuite() {
        webSockets = WebSocketPeer::startForSuite(&why);
        socketIO = webSockets != nullptr ? SocketIOPeer::startForSuite(&why) : nullptr;
        if (socketIO == nullptr) return;
        http = new LoopbackHttpServer();
        auto manifest = std::make_shared<std::string>();
        addRoutes(*http, manifest);
        if (!http->start()) {
            why = "the loopback HTTP server did not start";
            return;
        }
        *manifest = largeManifest(baseOf(*http));
        tls = new TlsTestServer();
        // A self-signed certificate: what a server shows that no authority vouches for.
        if (!tls->start("other")) {
            delete tls;
            tls = nullptr;
        }
        idle = new player::PlayerRun(play("", "var frames = 0;\nfunction gameTick() { if (++frames === 600) close(); }\n"));
        script = player::slurp(player::fixture("../../../network/fixtures/hostile-servers/main.js"));
    }
    static void TearDownTestSuite() {
        delete idle;
        idle = nullptr;
        delete tls;
        delete http;
        delete socketIO;
        delete webSockets;
    }
    void SetUp() override {
        if (idle == nullptr) {
            if (std::getenv("CI") != nullptr) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    static std::string prelude(const std::string& attack) {
        return "var ATTACK = " + quoted(attack) + ";\nvar WS_RAW = " +
               quoted("ws://127.0.0.1:" + std::to_string(webSockets->rawPort())) + ";\nvar WS_ECHO = " +
               quoted("ws://127.0.0.1:" + std::to_string(webSockets->wsPort())) + ";\nvar SIO = " +
               quoted(socketIO->url(SocketIOPeer::Server::Scripted, "", "http")) + ";\nvar HTTP = " +
               quoted(baseOf(*http)) + ";\nvar HTTPS = " +
               quoted(tls != nullptr ? tls->url("") : "") + ";\nvar CLOSED = " +
               quoted("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort())) +
               ";\nvar POST_BYTES = " + std::to_string(kLargePostBytes) + ";\n";
    }

    static player::PlayerRun playAttack(const std::string& attack) { return play(prelude(attack), script); }

    // The summary lines of one name, without their "JS: name: " head, joined by " | ".
    static std::string summaryOf(const player::PlayerRun& run, const std::string& name) {
        std::istringstream stream(run.out);
        const std::string head = "JS: " + name + ": ";
        std::string found;
        for (std::string line; std::getline(stream, line);) {
            if (line.rfind(head, 0) == 0) found += (found.empty() ? "" : " | ") + line.substr(head.size());
        }
        return found;
    }

    static inline WebSocketPeer* webSockets = nullptr;
    static inline SocketIOPeer* socketIO = nullptr;
    static inline LoopbackHttpServer* http = nullptr;
    static inline TlsTestServer* tls = nullptr;
    static inline player::PlayerRun* idle = nullptr;
    static inline std::string script;
    static inline std::string why;
};

TEST_P(HostileServerScriptTest, TheAttackEndsAsTheGameIsToldAndThePlayerRunsOn) {
    const AttackCase& c = GetParam();
    if (c.needsTls && tls == nullptr) GTEST_SKIP() << "needs the openssl tool and python3";
    const player::PlayerRun run = playAttack(c.attack);
    const std::string output = run.out + run.err;
    EXPECT_EQ(run.status, 0) << output;
    EXPECT_NE(run.out.find("JS: attacks done"), std::string::npos) << output;
    EXPECT_EQ(summaryOf(run, "afterwards"), "still here | 200 hello") << run.out;

    const std::string said = summaryOf(run, c.attack);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(said, match, std::regex(c.summary))) << said << "\n" << output;
    if (match.size() > 1) {
        EXPECT_LE(std::stoull(match[1].str()), c.mostCount) << said;
    }
    EXPECT_NE(output.find(c.said), std::string::npos) << c.said << "\n" << output;

    const std::string frames = summaryOf(run, "frames");
    ASSERT_TRUE(std::regex_match(frames, match, std::regex("[0-9]+, longest gap ([0-9]+) ms"))) << frames;
    std::printf("%s: %s\npeak %llu MiB, idle game %llu MiB, longest frame gap %s ms\n", c.attack, said.c_str(),
                static_cast<unsigned long long>(run.peakResidentBytes >> 20),
                static_cast<unsigned long long>(idle->peakResidentBytes >> 20), match[1].str().c_str());
    EXPECT_LE(std::stoi(match[1].str()), kite::testing::kMostFrameGapMs) << frames;
    EXPECT_LT(run.peakResidentBytes, idle->peakResidentBytes + c.mostGrowth)
        << "peak " << (run.peakResidentBytes >> 20) << " MiB, idle game " << (idle->peakResidentBytes >> 20) << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileServerScriptTest, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<AttackCase>& info) {
                             std::string name;
                             for (const char* c = info.param.attack; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace
