// The Socket.IO connection against the scripted peer: what it does with answers and frames
// real servers never send, and when its heartbeats go out on the scheduler's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Scheduler.h"
#include "host/app/Bundle.h"
#include "host/urlsession/TransportSettings.h"
#include "network/HttpClient.h"
#include "host/app/RunLoop.h"
#include "host/websocket/WebSocketSettings.h"
#include "network/SIOClient.h"
#include "network/SocketIO.h"
#include "platform/Application.h"
#include "tests/support/ProcessApplication.h"
#include "tests/network/support/HostileServerBounds.h"
#include "tests/network/support/SocketIOPeer.h"
#include "tests/network/support/WebSocketPeer.h"
#include "tests/support/PeakResidentMemory.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace network {
namespace {

using testing::SocketIOPeer;
using Server = SocketIOPeer::Server;

// Handshake answers, transport events and script events all need an application.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testing::ProcessApplication("socket.io tests"));

// Every event of every endpoint in order, as "path event data".
class Recorder : public SocketIO::SIODelegate {
public:
    void onConnect(SIOClient* client) override { add(client, "onConnect", ""); }
    void onMessage(SIOClient* client, const std::string& data) override { add(client, "onMessage", data); }
    void onClose(SIOClient* client) override { add(client, "onClose", ""); }
    void onError(SIOClient* client, const std::string& data) override { add(client, "onError", data); }
    void fireEventToScript(SIOClient* client, const std::string& name, const std::string& data) override {
        add(client, name, data);
    }

    bool has(const std::string& entry) const {
        for (const std::string& e : events) {
            if (e == entry) return true;
        }
        return false;
    }
    std::string joined() const {
        std::string all;
        for (const std::string& e : events) all += (all.empty() ? "" : "|") + e;
        return all;
    }

    std::vector<std::string> events;

private:
    void add(SIOClient* client, const std::string& event, const std::string& data) {
        events.push_back(client->getPath() + " " + event + (data.empty() ? "" : " " + data));
    }
};

// A frame of the main loop that moves no timer: posted functions and the main queue run.
void idleFrame() {
    Application::getScheduler()->update(0.0f);
    host::RunLoop::getMain().drainQueue();
}

bool pumpUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        idleFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SocketIOConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = SocketIOPeer::startForSuite(&why); }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        if (peer == nullptr) {
            if (std::getenv("CI") != nullptr) FAIL() << why;
            GTEST_SKIP() << why;
        }
        peer->takeFrames(Server::Scripted);
    }
    void TearDown() override {
        for (SIOClient* client : clients) client->release();
    }

    // A client held by the test, as the script binding holds one.
    SIOClient* open(const std::string& mode, const std::string& path) {
        peer->setScriptedMode(mode);
        SIOClient* client = SocketIO::connect(peer->url(Server::Scripted, path), recorder);
        client->retain();
        clients.push_back(client);
        return client;
    }
    std::string frames(const std::string& pattern) {
        std::string seen;
        EXPECT_TRUE(peer->waitForFrames(Server::Scripted, pattern, &seen, idleFrame)) << seen << "\nevents: " << recorder.joined();
        return seen;
    }
    // Until the transport is open on this side: the connection registers itself then.
    void waitOpen() {
        const std::string authority = "127.0.0.1:" + std::to_string(peer->port(Server::Scripted));
        EXPECT_TRUE(pumpUntil([&] { return SocketIO::getInstance()->getSocket(authority) != nullptr; }));
    }
    // Leaves every endpoint as a confirmed one would, which ends the connection.
    void closeAll() {
        for (SIOClient* client : clients) {
            client->setConnected(true);
            client->disconnect();
        }
        EXPECT_TRUE(pumpUntil([&] {
            for (SIOClient* client : clients) {
                if (!recorder.has(client->getPath() + " onClose")) return false;
            }
            return true;
        })) << recorder.joined();
    }

    Recorder recorder;
    std::vector<SIOClient*> clients;
    static inline SocketIOPeer* peer = nullptr;
    static inline std::string why;
};

TEST_F(SocketIOConnectionTest, RefusedHandshakeGivesErrorThenCloseAndOpensNoTransport) {
    open("status-404", "/");
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("/ onClose"); })) << recorder.joined();
    EXPECT_EQ(recorder.joined(), "/ onError|/ onClose");
    const std::string seen = frames("GET /socket.io/1/\\?EIO=2&transport=polling&b64=true");
    EXPECT_EQ(seen.find("OPEN"), std::string::npos) << seen;
}

TEST_F(SocketIOConnectionTest, ProbesAreAnsweredAndTheUpgradeComesFirst) {
    open("probes", "/");
    frames("^\\[\"GET [^\"]*\",\"OPEN /socket.io/1/websocket/\\?EIO=2&transport=websocket&sid=scripted\",\"5\","
           "\"3probe\",\"5\"\\]$");
    closeAll();
}

TEST_F(SocketIOConnectionTest, SessionIdIsEscapedInTheTransportUrl) {
    open("sid-to-escape", "/");
    frames("\"OPEN /socket.io/1/websocket/\\?EIO=2&transport=websocket&sid=a%2Fb%3Fc%26d%20e\"");
    waitOpen();
    closeAll();
}

struct HeartbeatCase {
    const char* mode;
    float interval;
    const char* ping;
};

// A marker sent between two clock steps shows that nothing went out before the interval
// was reached, and the ping went out right after.
TEST_F(SocketIOConnectionTest, HeartbeatsGoOutOnTheSchedulersClock) {
    for (const HeartbeatCase& c : {HeartbeatCase{"v1", 22.5f, "2"}, HeartbeatCase{"v09", 54.0f, "2:::"}}) {
        SIOClient* client = open(c.mode, "/");
        waitOpen();
        client->setConnected(true);
        idleFrame();
        Application::getScheduler()->update(c.interval - 0.1f);
        client->emit("marker", "");
        Application::getScheduler()->update(0.2f);
        const std::string seen = frames("marker.*\",\"" + std::string(c.ping) + "\"\\]$");
        EXPECT_EQ(seen.find("\"" + std::string(c.ping) + "\""), seen.size() - std::string(c.ping).size() - 3)
            << c.mode << ": " << seen;
        closeAll();
        recorder.events.clear();
        for (SIOClient* held : clients) held->release();
        clients.clear();
    }
}

TEST_F(SocketIOConnectionTest, HeartbeatOfZeroSendsNoPing) {
    for (const char* mode : {"heartbeat-0", "v09-heartbeat-0"}) {
        SIOClient* client = open(mode, "/");
        waitOpen();
        client->setConnected(true);
        for (int i = 0; i < 20; ++i) {
            idleFrame();
            Application::getScheduler()->update(1.0f);
        }
        client->emit("marker", "");
        const std::string seen = frames("marker");
        EXPECT_EQ(seen.find("\"2"), std::string::npos) << mode << ": " << seen;
        closeAll();
        recorder.events.clear();
        for (SIOClient* held : clients) held->release();
        clients.clear();
    }
}

TEST_F(SocketIOConnectionTest, LastEndpointSendsItsDisconnectBeforeTheCloseAndNoHeartbeatFollows) {
    SIOClient* client = open("v1", "/room");
    frames("\"40/room,\"");
    client->setConnected(true);
    client->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("/room onClose"); })) << recorder.joined();
    // A timer left behind would fire here, on a connection that is gone.
    Application::getScheduler()->update(100.0f);
    Application::getScheduler()->update(100.0f);
    frames("\"41\",\"CLOSE\"\\]$");
    EXPECT_FALSE(client->isConnected());
}

TEST_F(SocketIOConnectionTest, ServerDisconnectOfOneEndpointLeavesTheOthers) {
    for (const char* mode : {"disconnect-room", "v09-disconnect-room"}) {
        SIOClient* room = open(mode, "/room");
        waitOpen();
        // The second endpoint joins the open connection.
        SIOClient* other = SocketIO::connect(peer->url(Server::Scripted, "/other"), recorder);
        other->retain();
        clients.push_back(other);
        room->setConnected(true);
        room->emit("go", "");
        ASSERT_TRUE(pumpUntil([&] { return recorder.has("/other after \"x\""); }))
            << mode << ": " << recorder.joined() << peer->takeFrames(Server::Scripted);
        // 0.9 says which endpoint left; either way the endpoint's client is closed once.
        if (mode[0] == 'v') {
            EXPECT_TRUE(recorder.has("/room disconnect /room")) << recorder.joined();
        }
        EXPECT_TRUE(recorder.has("/room onClose")) << recorder.joined();
        EXPECT_FALSE(room->isConnected());
        EXPECT_TRUE(other->isConnected());
        // The endpoint left the connection: its client can no longer reach it.
        room->emit("chat", "late");
        EXPECT_TRUE(recorder.has("/room onError Client not yet connected"));
        other->disconnect();
        ASSERT_TRUE(pumpUntil([&] { return recorder.has("/other onClose"); })) << recorder.joined();
        recorder.events.clear();
        for (SIOClient* held : clients) held->release();
        clients.clear();
    }
}

TEST_F(SocketIOConnectionTest, EventForAnEndpointWithoutClientIsDropped) {
    SIOClient* room = open("event-without-client", "/room");
    waitOpen();
    room->setConnected(true);
    room->emit("go", "");
    ASSERT_TRUE(pumpUntil([&] { return recorder.has("/room found \"y\""); }))
        << recorder.joined() << peer->takeFrames(Server::Scripted);
    EXPECT_EQ(recorder.joined(), "/room found \"y\"|/room onMessage \"y\"");
    closeAll();
}

struct BadHandshakeCase {
    const char* mode;
    const char* error;
};

// Neither a huge answer nor one that is not what a server answers leaves the game waiting:
// it hears of the error, then of the close, and no transport is opened.
TEST_F(SocketIOConnectionTest, BadHandshakesGiveErrorThenCloseWithinBoundedMemory) {
    const BadHandshakeCase cases[] = {{"handshake-300-mib", "resource exceeds maximum size"},
                                      {"handshake-not-json", "The server's handshake answer is malformed"}};
    for (const BadHandshakeCase& c : cases) {
        testing::PeakResidentMemory::reset();
        const uint64_t idle = testing::PeakResidentMemory::currentBytes();
        open(c.mode, "/");
        ASSERT_TRUE(pumpUntil([&] { return recorder.has("/ onClose"); })) << c.mode << ": " << recorder.joined();
        EXPECT_EQ(recorder.joined(), std::string("/ onError ") + c.error + "|/ onClose") << c.mode;
        EXPECT_LT(testing::PeakResidentMemory::growthAbove(idle), testing::kMostGrowthUnderAttack) << c.mode;
        const std::string seen = peer->takeFrames(Server::Scripted);
        EXPECT_EQ(seen.find("OPEN"), std::string::npos) << c.mode << ": " << seen;
        recorder.events.clear();
        for (SIOClient* held : clients) held->release();
        clients.clear();
    }
    // The client is still of use.
    open("v1", "/");
    waitOpen();
    closeAll();
}

// Counts the flood's events per refresh of the main loop, without keeping their data.
class FloodCounter : public SocketIO::SIODelegate {
public:
    void onConnect(SIOClient*) override {}
    void onMessage(SIOClient*, const std::string&) override {}
    void onClose(SIOClient*) override { closed = true; }
    void onError(SIOClient*, const std::string&) override {}
    void fireEventToScript(SIOClient*, const std::string& name, const std::string&) override {
        if (name != "flood") return;
        ++perRefresh[host::RunLoop::getMain().getRefreshCount()];
        ++events;
    }
    uint64_t mostInARefresh() const {
        uint64_t most = 0;
        for (const auto& entry : perRefresh) most = std::max(most, entry.second);
        return most;
    }
    std::map<uint64_t, uint64_t> perRefresh;
    uint64_t events = 0;
    bool closed = false;
};

TEST_F(SocketIOConnectionTest, AnEventFloodReachesTheGameABudgetPerFrameWithinBoundedMemory) {
    testing::PeakResidentMemory::reset();
    const uint64_t idle = testing::PeakResidentMemory::currentBytes();
    host::RunLoop& loop = host::RunLoop::getMain();
    loop.setRefreshRate(0);
    // Frames of the game: the scheduler's tick, then a turn of the loop with its refresh.
    const auto frames = [&](int count, const std::function<bool()>& done) {
        for (int i = 0; i < count && !done(); ++i) {
            Application::getScheduler()->update(0.0f);
            loop.runOnce(false);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    };
    FloodCounter counter;
    peer->setScriptedMode("event-flood");
    SIOClient* client = SocketIO::connect(peer->url(Server::Scripted, "/"), counter);
    client->retain();
    EXPECT_TRUE(frames(100000, [&] { return counter.events > 0 || counter.closed; }));
    frames(120, [] { return false; });
    EXPECT_LE(counter.mostInARefresh(), host::WebSocketSettings::getShared().getDeliveryBudget().messages);
    EXPECT_LT(testing::PeakResidentMemory::growthAbove(idle), testing::kMostGrowthUnderAttack);
    ASSERT_FALSE(counter.closed);
    client->setConnected(true);
    client->disconnect();
    EXPECT_TRUE(frames(100000, [&] { return counter.closed; }));
    client->release();
    loop.setRefreshRate(60);
    // The client is still of use.
    open("v1", "/");
    waitOpen();
    closeAll();
}

}  // namespace
}  // namespace network
}  // namespace kite

namespace kite {
namespace network {
namespace {

// socket.io 1.7.4 over TLS with a test CA: the transport trusts what the host's trust
// setting holds; a CA path pins the handshake to that certificate of the game folder.
class SecureSocketIOTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = kite::testing::makeScratchFolder("kite-sio-tls");
        const std::string der = "openssl x509 -in " + folder + "/server.pem -outform der -out " + folder +
                                "/server.der >/dev/null 2>&1";
        if (!kite::testing::makeTestCertificates(folder, "kite.test", "") || std::system(der.c_str()) != 0) {
            why = "openssl could not make the test certificates";
            return;
        }
        const SocketIOPeer::Tls tls{folder + "/server.pem", folder + "/server.key"};
        peer = SocketIOPeer::startForSuite(&why, &tls);
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
        std::filesystem::remove_all(folder);
    }
    void SetUp() override {
        if (peer == nullptr || peer->port(Server::V1Secure) == 0) {
            if (std::getenv("CI") != nullptr) FAIL() << why;
            GTEST_SKIP() << why;
        }
        host::TransportSettings& transport = host::TransportSettings::getShared();
        transport.addHost("kite.test", "127.0.0.1");
        transport.setExtraTrustAnchorsFile(folder + "/ca.pem");
        savedResources = host::Bundle::getMain().getResourcePath();
        host::Bundle::getMain().setResourcePath(folder);
    }
    void TearDown() override {
        host::TransportSettings& transport = host::TransportSettings::getShared();
        transport.clearHosts();
        transport.setExtraTrustAnchorsFile("");
        host::Bundle::getMain().setResourcePath(savedResources);
        // The pin stays with the process's client; later exchanges must not inherit it.
        HttpClient::getInstance()->setSslCaFile("");
    }

    // The events of one endpoint until it closes, after leaving it once connected.
    std::string session(const std::string& caFilePath) {
        Recorder recorder;
        const std::string url = "wss://kite.test:" + std::to_string(peer->port(Server::V1Secure)) + "/room";
        SIOClient* client = SocketIO::connect(url, recorder, caFilePath);
        client->retain();
        EXPECT_TRUE(pumpUntil([&] { return recorder.has("/room connect") || recorder.has("/room onClose"); }))
            << recorder.joined();
        client->disconnect();
        EXPECT_TRUE(pumpUntil([&] { return recorder.has("/room onClose"); })) << recorder.joined();
        client->release();
        return recorder.joined();
    }

    static inline SocketIOPeer* peer = nullptr;
    static inline std::string why;
    static inline std::string folder;
    std::string savedResources;
};

TEST_F(SecureSocketIOTest, TrustSettingServesTheHandshakeAndTheTransport) {
    EXPECT_EQ(session(""), "/room connect|/room onClose");
}

TEST_F(SecureSocketIOTest, CaPathPinsTheHandshake) {
    EXPECT_EQ(session("server.crt"), "/room connect|/room onClose");
    const std::string refused = session("absent.crt");
    EXPECT_TRUE(std::regex_search(refused, std::regex("^/room onError [^|]+\\|/room onClose$"))) << refused;
}

}  // namespace
}  // namespace network
}  // namespace kite
