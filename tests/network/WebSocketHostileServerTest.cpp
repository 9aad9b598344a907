// The engine's WebSocket against servers that try to exhaust the game's memory or hold
// its frame: a text flood, pings from a server that never reads, and a server that never
// reads what the game sends. Driven through the main loop's refreshes as the game's
// frames; every attack is bounded in bytes and seconds by the peer and ends by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/app/RunLoop.h"
#include "host/websocket/WebSocketSettings.h"
#include "network/WebSocket.h"
#include "tests/network/support/HostileServerBounds.h"
#include "tests/network/support/WebSocketPeer.h"
#include "tests/support/PeakResidentMemory.h"

namespace kite {
namespace network {
namespace {

using testing::WebSocketPeer;

constexpr uint64_t kMiB = 1024 * 1024;

// The events in order, and what each refresh of the main loop handed on.
class FrameRecorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { events.push_back("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override {
        PerRefresh& share = perRefresh[host::RunLoop::getMain().getRefreshCount()];
        ++share.messages;
        share.bytes += static_cast<uint64_t>(data.len);
        ++messages;
        if (!data.isBinary) lastText.assign(data.bytes, static_cast<size_t>(data.len));
    }
    void onClose(WebSocket*) override { events.push_back("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& code) override {
        events.push_back("error:" + std::to_string(static_cast<int>(code)));
    }
    bool closed() const { return !events.empty() && events.back() == "close"; }
    bool opened() const { return !events.empty() && events.front() == "open"; }
    std::string joined() const {
        std::string all;
        for (const std::string& e : events) all += (all.empty() ? "" : ",") + e;
        return all;
    }
    uint64_t mostMessagesInARefresh() const {
        uint64_t most = 0;
        for (const auto& entry : perRefresh) most = std::max(most, entry.second.messages);
        return most;
    }
    uint64_t mostBytesInARefresh() const {
        uint64_t most = 0;
        for (const auto& entry : perRefresh) most = std::max(most, entry.second.bytes);
        return most;
    }

    struct PerRefresh {
        uint64_t messages = 0;
        uint64_t bytes = 0;
    };
    std::vector<std::string> events;
    std::map<uint64_t, PerRefresh> perRefresh;
    uint64_t messages = 0;
    std::string lastText;
};

class WebSocketHostileServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer = WebSocketPeer::startForSuite(&why); }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        KITE_REQUIRE_WEBSOCKET_PEER(peer, why);
        // Back-to-back refreshes: every turn of the loop is a frame of the game.
        host::RunLoop::getMain().setRefreshRate(0);
        testing::PeakResidentMemory::reset();
        idleResident = testing::PeakResidentMemory::currentBytes();
    }
    void TearDown() override {
        host::RunLoop::getMain().setRefreshRate(60);
        host::WebSocketSettings::getShared().restoreDefaults();
    }

    // Frames until the condition holds or the frame count runs out; false then.
    static bool runFramesUntil(const std::function<bool()>& condition, int frames = 200000) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            host::RunLoop::getMain().runOnce(false);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    }
    static void runFrames(int frames) {
        runFramesUntil([] { return false; }, frames);
    }

    // The peak since the test began, over what was resident then.
    void expectBoundedGrowth() const {
        const uint64_t growth = testing::PeakResidentMemory::growthAbove(idleResident);
        EXPECT_LT(growth, testing::kMostGrowthUnderAttack) << "peak " << growth / kMiB << " MiB over the idle " << idleResident / kMiB;
    }

    // The client keeps working: a new connection echoes.
    static void expectAnEchoAfterwards() {
        FrameRecorder recorder;
        WebSocket* ws = new WebSocket();
        ASSERT_TRUE(ws->init(recorder, peer->wsUrl("/echo-after-attack")));
        EXPECT_TRUE(runFramesUntil([&] { return recorder.opened() || recorder.closed(); })) << recorder.joined();
        ws->send("still here");
        EXPECT_TRUE(runFramesUntil([&] { return recorder.messages == 1 || recorder.closed(); })) << recorder.joined();
        EXPECT_EQ(recorder.lastText, "still here");
        ws->closeAsync();
        EXPECT_TRUE(runFramesUntil([&] { return recorder.closed(); }));
        ws->release();
    }

    static inline WebSocketPeer* peer = nullptr;
    static inline std::string why;
    uint64_t idleResident = 0;
};

TEST_F(WebSocketHostileServerTest, ATextFloodReachesTheGameABudgetPerFrameAndWaitsInTheSocket) {
    const host::WebSocketSettings::DeliveryBudget budget = host::WebSocketSettings::getShared().getDeliveryBudget();
    // The peer floods on instead of answering the close.
    host::WebSocketSettings::getShared().setCloseTimeout(std::chrono::milliseconds(500));
    FrameRecorder recorder;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(recorder, peer->rawUrl("text-flood")));
    ASSERT_TRUE(runFramesUntil([&] { return recorder.opened() || recorder.closed(); })) << recorder.joined();
    runFrames(600);
    expectBoundedGrowth();
    EXPECT_GT(recorder.messages, 0u);
    EXPECT_LE(recorder.mostMessagesInARefresh(), budget.messages);
    EXPECT_LE(recorder.mostBytesInARefresh(), budget.bytes);
    EXPECT_EQ(recorder.joined(), "open");
    ws->closeAsync();
    EXPECT_TRUE(runFramesUntil([&] { return recorder.closed(); })) << recorder.joined();
    EXPECT_EQ(recorder.joined(), "open,close");
    expectBoundedGrowth();
    ws->release();
    expectAnEchoAfterwards();
}

TEST_F(WebSocketHostileServerTest, PastTheBoundOfWaitingBytesTheConnectionFailsWithAnErrorAndAClose) {
    // Reading pauses only at four refreshes' worth, past the bound: the flood reaches it.
    host::WebSocketSettings& settings = host::WebSocketSettings::getShared();
    settings.setDeliveryBudget({512, 128 * 1024});
    settings.setMaxReceivedBytes(256 * 1024);
    FrameRecorder recorder;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(recorder, peer->rawUrl("text-flood")));
    EXPECT_TRUE(runFramesUntil([&] { return recorder.closed(); })) << recorder.joined();
    EXPECT_EQ(recorder.joined(), "open,error:2,close");
    EXPECT_GT(recorder.messages, 0u);
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    ws->release();
    expectBoundedGrowth();
    expectAnEchoAfterwards();
}

TEST_F(WebSocketHostileServerTest, PingsFromAServerThatNeverReadsAreAnsweredLatestOnly) {
    FrameRecorder recorder;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(recorder, peer->rawUrl("ping-flood")));
    ASSERT_TRUE(runFramesUntil([&] { return recorder.messages == 1 || recorder.closed(); })) << recorder.joined();
    // The peer's count once the answer to its last ping is in.
    std::smatch match;
    ASSERT_TRUE(std::regex_match(recorder.lastText, match, std::regex("pongs=([0-9]+) sent=([0-9]+)")))
        << recorder.lastText;
    const uint64_t pongs = std::stoull(match[1].str());
    const uint64_t pings = std::stoull(match[2].str()) + 1;
    EXPECT_LT(pongs, pings / 2) << pongs << " pongs for " << pings << " pings";
    expectBoundedGrowth();
    EXPECT_EQ(recorder.joined(), "open");
    ws->closeAsync();
    EXPECT_TRUE(runFramesUntil([&] { return recorder.closed(); })) << recorder.joined();
    ws->release();
    expectAnEchoAfterwards();
}

TEST_F(WebSocketHostileServerTest, PastTheBoundOfQueuedBytesTheConnectionFailsWithAnErrorAndAClose) {
    host::WebSocketSettings::getShared().setMaxQueuedBytes(4 * kMiB);
    FrameRecorder recorder;
    WebSocket* ws = new WebSocket();
    ASSERT_TRUE(ws->init(recorder, peer->rawUrl("never-reads")));
    ASSERT_TRUE(runFramesUntil([&] { return recorder.opened() || recorder.closed(); })) << recorder.joined();
    // Far more than the socket buffers and the bound together; bounded all the same.
    const std::vector<unsigned char> chunk(256 * 1024, 1);
    for (int i = 0; i < 2000 && !recorder.closed(); ++i) {
        ws->send(chunk.data(), static_cast<unsigned int>(chunk.size()));
        runFrames(1);
    }
    EXPECT_TRUE(runFramesUntil([&] { return recorder.closed(); })) << recorder.joined();
    EXPECT_EQ(recorder.joined(), "open,error:2,close");
    ws->release();
    expectBoundedGrowth();
    expectAnEchoAfterwards();
}

}  // namespace
}  // namespace network
}  // namespace kite
