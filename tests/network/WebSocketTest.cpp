// The engine's WebSocket against the Node peers: a scripted peer that breaks the protocol
// in every way the client checks, TLS with and without the test CA, and what the adapter
// does with text that is not UTF-8.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/BackgroundThreads.h"
#include "host/app/RunLoop.h"
#include "host/urlsession/TransportSettings.h"
#include "host/websocket/WebSocketNetworkThread.h"
#include "host/websocket/WebSocketSettings.h"
#include "network/WebSocket.h"
#include "tests/network/support/WebSocketPeer.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace network {
namespace {

using testing::WebSocketPeer;

// Every event in order, messages with their kind and bytes.
class Recorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { events.push_back("open"); }
    // The length is passed on to the string, so zero bytes inside a message are kept: the bytes 0,
    // 1, 2, 255 are recorded as "binary:" followed by those four bytes.
    void onMessage(WebSocket*, const WebSocket::Data& data) override {
        events.push_back(std::string(data.isBinary ? "binary:" : "text:") + std::string(data.bytes, size_t(data.len)));
    }
    void onClose(WebSocket*) override { events.push_back("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& code) override {
        events.push_back("error:" + std::to_string(static_cast<int>(code)));
    }
    // Looks at the last event alone, so any event recorded after the close makes this false again.
    // A repeated close passes here and shows up in joined().
    bool closed() const { return !events.empty() && events.back() == "close"; }
    bool has(const std::string& event) const {
        for (const std::string& e : events) {
            if (e == event) return true;
        }
        return false;
    }
    // Tests compare this one string, so an extra, lost or reordered event fails them. An open and
    // a close give "open,close".
    std::string joined() const {
        std::string all;
        for (const std::string& e : events) all += (all.empty() ? "" : ",") + e;
        return all;
    }
    std::vector<std::string> events;
};

using testing::pumpMainQueueUntil;

// One peer serves the whole suite, and SetUp hands it to the macro together with the reason found
// at its start. Each test opens its own sockets against it.
class WebSocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = WebSocketPeer::startForSuite(&why); }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override { KITE_REQUIRE_WEBSOCKET_PEER(peer, why); }
    // The settings object is shared, so the message bound and the open timeout one test sets would
    // otherwise still hold in the next.
    void TearDown() override { host::WebSocketSettings::getShared().restoreDefaults(); }

    // Opens, waits for the close, and gives the events in order.
    static std::string eventsOf(const std::string& url) {
        Recorder recorder;
        WebSocket* ws = new WebSocket();
        // The fatal ASSERT forms need a function that returns void. A failed check is recorded
        // here instead, and the caller still gets the events gathered so far to compare.
        EXPECT_TRUE(ws->init(recorder, url));
        EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.closed(); })) << url << ": " << recorder.joined();
        ws->release();
        return recorder.joined();
    }

    static inline WebSocketPeer* peer = nullptr;
    static inline std::string why;
};

// The name is handed to rawUrl() and labels a failure; events is the full record expected. Where
// it starts with "open" the fault comes after the handshake, otherwise the handshake itself fails
// and no open is reported.
struct MalformedCase {
    const char* name;
    const char* events;
};

// Whatever the server does wrong, the connection ends with one error and one close.
const MalformedCase kMalformedServers[] = {
    {"masked-frame", "open,error:2,close"},
    {"reserved-bits", "open,error:2,close"},
    {"reserved-opcode", "open,error:2,close"},
    {"reserved-control-opcode", "open,error:2,close"},
    {"fragmented-ping", "open,error:2,close"},
    {"long-ping", "open,error:2,close"},
    {"length-top-bit", "open,error:2,close"},
    {"frame-above-bound", "open,error:2,close"},
    {"fragments-above-bound", "open,error:2,close"},
    {"continuation-first", "open,error:2,close"},
    {"message-inside-message", "open,error:2,close"},
    {"close-one-byte", "open,error:2,close"},
    {"close-reserved-code", "open,error:2,close"},
    {"close-code-below-1000", "open,error:2,close"},
    {"close-reason-not-utf8", "open,error:2,close"},
    {"status-200", "error:2,close"},
    {"bad-accept", "error:2,close"},
    {"no-upgrade-header", "error:2,close"},
    {"protocol-not-asked", "error:2,close"},
    {"extension-not-offered", "error:2,close"},
    {"endless-head", "error:2,close"},
    {"closes-during-handshake", "error:2,close"},
    {"stalls", "error:2,close"},
};

TEST_F(WebSocketTest, MalformedServersEndWithOneErrorAndOneClose) {
    host::WebSocketSettings& settings = host::WebSocketSettings::getShared();
    // Both limits must be in place before the first connection of the loop. The bound is 1,572,864
    // bytes, and a case that ends only by the open timeout adds about a second and a half.
    settings.setMaxMessageBytes(1536 * 1024);
    settings.setOpenTimeout(std::chrono::milliseconds(1500));
    for (const MalformedCase& c : kMalformedServers) {
        EXPECT_EQ(eventsOf(peer->rawUrl(c.name)), c.events) << c.name;
    }
}

TEST_F(WebSocketTest, UnreachablePortAndBadUrlsFail) {
    // For these three, init() still returns true, which eventsOf() expects, and the failure
    // arrives later as events without an open. The empty URL below is refused by init() itself.
    EXPECT_EQ(eventsOf("ws://127.0.0.1:1/"), "error:2,close");
    EXPECT_EQ(eventsOf("http://127.0.0.1/"), "error:2,close");
    EXPECT_EQ(eventsOf("ws://"), "error:2,close");
    Recorder recorder;
    WebSocket ws;
    EXPECT_FALSE(ws.init(recorder, ""));
}

TEST_F(WebSocketTest, TextThatIsNotUtf8IsDroppedAndTheConnectionStays) {
    Recorder recorder;
    WebSocket* ws = new WebSocket();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ws->init(recorder, peer->wsUrl("/send-bad-utf8")));
    // The later message is the signal to wait for: once it is here, the bad text sent ahead of it
    // has been dealt with, so its absence from the record means something.
    ASSERT_TRUE(pumpMainQueueUntil([&] { return recorder.has("text:after"); })) << recorder.joined();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder.joined(), "open,text:after");
    // The test has sent nothing itself at this point, so this line stands for the dropped text. A
    // send before the open leaves the same line in StateLogsAndConstantAnswers.
    EXPECT_NE(errors.find("Couldn't send message since websocket wasn't opened!"), std::string::npos) << errors;
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::OPEN);
    ws->closeAsync();
    EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.closed(); }));
    ws->release();
}

// The application's end and a restart of the script machine stop the network thread and
// join it, so it never runs on into the process's teardown: the connection it served fails
// as lost, and the next connection starts the thread again.
TEST_F(WebSocketTest, AStopOfTheRuntimesThreadsEndsTheConnectionAndTheNextOneStartsItAgain) {
    host::WebSocketNetworkThread& thread = host::WebSocketNetworkThread::getShared();
    Recorder stopped;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(stopped, peer->wsUrl("/echo-before-the-stop")));
    // The stop has to meet a live connection, so the open is awaited first; the expected record
    // then starts with "open".
    ASSERT_TRUE(pumpMainQueueUntil([&] { return stopped.has("open"); })) << stopped.joined();
    EXPECT_TRUE(thread.isRunning());
    BackgroundThreads::stopAll(BackgroundThreads::Occasion::Restart);
    // Checked without pumping the main queue: the thread must be down and its connections gone by
    // the time stopAll() returns.
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.getConnectionCount(), 0u);
    // The error and the close reach the delegate through the main queue, so they are awaited after
    // the stop, while the socket is still held.
    EXPECT_TRUE(pumpMainQueueUntil([&] { return stopped.closed(); })) << stopped.joined();
    EXPECT_EQ(stopped.joined(), "open,error:2,close");
    ws->release();

    Recorder after;
    ws = new WebSocket();
    ASSERT_TRUE(ws->init(after, peer->wsUrl("/echo-after-the-stop")));
    ASSERT_TRUE(pumpMainQueueUntil([&] { return after.has("open"); })) << after.joined();
    // An echo shows that the restarted thread both sends and receives, which an open alone would
    // not.
    ws->send("again");
    EXPECT_TRUE(pumpMainQueueUntil([&] { return after.has("text:again"); })) << after.joined();
    ws->closeAsync();
    EXPECT_TRUE(pumpMainQueueUntil([&] { return after.closed(); }));
    ws->release();
    EXPECT_EQ(after.joined(), "open,text:again,close");
}

// What one turn of the game sends goes out together, after the first message; the close
// asked for in the same turn must follow all of it, and the echoes come back in order.
TEST_F(WebSocketTest, ABurstAndTheCloseOfTheSameTurnReachTheServerWholeAndInOrder) {
    Recorder recorder;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(recorder, peer->wsUrl("/echo-burst")));
    ASSERT_TRUE(pumpMainQueueUntil([&] { return recorder.has("open"); })) << recorder.joined();
    // Each message starts with its number, so a swap shows in the record. Six of them (0, 500, up
    // to 2500) carry 70000 dots, which is above 65535 and so takes WebSocket's 64-bit length form.
    // The others carry i % 7 dots: 7 gives "7" and 8 gives "8.".
    constexpr int kMessages = 3000;
    std::string expected = "open";
    for (int i = 0; i < kMessages; ++i) {
        // Now and then one of the longer length forms, more than a socket takes at once.
        const std::string text = std::to_string(i) + std::string(i % 500 == 0 ? 70000 : i % 7, '.');
        ws->send(text);
        expected += ",text:" + text;
    }
    // The main queue has not been pumped since the first send, so all 3000 messages and this close
    // belong to one turn, and no echo has been delivered yet.
    ws->closeAsync();
    // Frames of the game, back to back: the echoes come a refresh's budget at a time.
    host::RunLoop& loop = host::RunLoop::getMain();
    loop.setRefreshRate(0);
    EXPECT_TRUE(pumpMainQueueUntil([&] {
        loop.runOnce(false);
        return recorder.closed();
    }));
    // The main loop outlives this test, so the rate of 0 must not stay for the tests after it.
    loop.setRefreshRate(60);
    ws->release();
    // EXPECT_EQ would print both strings on a mismatch, and each is over 420,000 characters long.
    // The event count and the first 400 characters are printed instead.
    EXPECT_TRUE(recorder.joined() == expected + ",close")
        << recorder.events.size() << " events: " << recorder.joined().substr(0, 400);
    std::string record;
    // The client's events carry no close code, so the server's own record is asked whether it saw
    // 1000.
    EXPECT_TRUE(peer->waitForRecord("/echo-burst", "\"closes\":\\[\\{\"code\":1000,", &record)) << record.substr(0, 400);
}

TEST_F(WebSocketTest, StateLogsAndConstantAnswers) {
    Recorder recorder;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(recorder, peer->wsUrl("/echo-native")));
    ::testing::internal::CaptureStderr();
    // The queue has not been pumped, so the socket is not open yet. The message must leave only a
    // log line: the record compared below holds a single echo, the binary one.
    ws->send("too early");
    EXPECT_EQ(ws->getExtensions(), "");
    EXPECT_EQ(ws->getBufferedAmount(), 0u);
    EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.has("open"); }));
    // The leading zero would end a C string, and 255 never occurs in UTF-8, so the bytes come back
    // unchanged only if they are treated as binary with a length.
    const unsigned char bytes[] = {0, 1, 2, 255};
    ws->send(bytes, sizeof bytes);
    EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.events.size() == 2; }));
    // The code and the reason given here are not what the server sees: its record below must show
    // 1000 and an empty reason. The second call finds the socket already closing and only logs.
    ws->closeAsync(4000, "bye");
    ws->closeAsync();
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSING);
    EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.closed(); }));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    EXPECT_EQ(ws->getExtensions(), "");
    // The length of 4 is needed because the literal starts with a zero byte; \377 is 255 in octal.
    EXPECT_EQ(recorder.joined(), std::string("open,binary:") + std::string("\0\1\2\377", 4) + ",close");
    EXPECT_NE(errors.find("Couldn't send message since websocket wasn't opened!"), std::string::npos) << errors;
    char line[96];
    // The log names the socket by its address, so the expected line is built from the same pointer
    // while the socket is still held.
    snprintf(line, sizeof line, "WebSocket (%p) was closed, no need to close it again!", static_cast<void*>(ws));
    EXPECT_NE(errors.find(line), std::string::npos) << errors;
    std::string record;
    EXPECT_TRUE(peer->waitForRecord("/echo-native", "\"closes\":\\[\\{\"code\":1000,\"reason\":\"\"\\}\\]", &record))
        << record;
    ws->release();
}

// A test CA made now, a server certificate it signed for "kite.test", names mapped to
// the loopback address by the transport settings.
class SecureWebSocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = kite::testing::makeScratchFolder("kite-wss");
        // The peer takes its certificate when it starts, so the files come first. If they cannot
        // be made, peer stays null and SetUp gives the macro the reason.
        if (!kite::testing::makeTestCertificates(folder, "kite.test", "")) {
            why = "openssl could not make the test certificates";
            return;
        }
        const WebSocketPeer::Tls tls{folder + "/server.pem", folder + "/server.key"};
        peer = WebSocketPeer::startForSuite(&why, &tls);
    }
    static void TearDownTestSuite() {
        // The peer is ended before the folder with its certificate and key is removed. Deleting a
        // null peer does nothing, so this also works after a failed set-up.
        delete peer;
        peer = nullptr;
        std::filesystem::remove_all(folder);
    }
    void SetUp() override {
        KITE_REQUIRE_WEBSOCKET_PEER(peer, why);
        host::TransportSettings& transport = host::TransportSettings::getShared();
        // Both names lead to the same server, but its certificate is made for the first one alone,
        // so the second tests the name check.
        transport.addHost("kite.test", "127.0.0.1");
        transport.addHost("other.test", "127.0.0.1");
    }
    void TearDown() override {
        host::TransportSettings& transport = host::TransportSettings::getShared();
        transport.clearHosts();
        // A CA left in the shared settings would make the result of FailsWithoutTheTestCa depend
        // on the order of the tests.
        transport.setExtraTrustAnchorsFile("");
    }

    static std::string wssUrl(const std::string& host) {
        // The URL carries the name rather than the address, because the certificate is checked
        // against the name.
        return "wss://" + host + ":" + std::to_string(peer->wssPort()) + "/echo-tls";
    }

    static std::string echoOnce(const std::string& url) {
        Recorder recorder;
        WebSocket* ws = new WebSocket();
        EXPECT_TRUE(ws->init(recorder, url));
        // Waiting for either outcome lets a refused handshake end the wait as soon as it closes,
        // and the send is then skipped.
        EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.has("open") || recorder.closed(); }));
        if (recorder.has("open")) {
            ws->send("over tls");
            // The second event is the echo, or an error if the connection breaks; either one ends
            // the wait.
            EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.events.size() >= 2; }));
            ws->closeAsync();
        }
        EXPECT_TRUE(pumpMainQueueUntil([&] { return recorder.closed(); }));
        ws->release();
        return recorder.joined();
    }

    static inline WebSocketPeer* peer = nullptr;
    static inline std::string folder;
    static inline std::string why;
};

TEST_F(SecureWebSocketTest, OpensWithTheTestCaInTheTrustSetting) {
    host::TransportSettings::getShared().setExtraTrustAnchorsFile(folder + "/ca.pem");
    EXPECT_EQ(echoOnce(wssUrl("kite.test")), "open,text:over tls,close");
}

// Server and name are those of the test above and only the trust setting differs, so the refusal
// comes from the unknown CA.
TEST_F(SecureWebSocketTest, FailsWithoutTheTestCa) { EXPECT_EQ(echoOnce(wssUrl("kite.test")), "error:2,close"); }

TEST_F(SecureWebSocketTest, FailsForACertificateOfAnotherName) {
    // The CA is trusted here, which leaves the name as the reason for the refusal.
    host::TransportSettings::getShared().setExtraTrustAnchorsFile(folder + "/ca.pem");
    EXPECT_EQ(echoOnce(wssUrl("other.test")), "error:2,close");
}

}  // namespace
}  // namespace network
}  // namespace kite
