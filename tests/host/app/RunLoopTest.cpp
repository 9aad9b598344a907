/*
 * Drives a run loop by hand, turn by turn, to pin down when posted blocks, refresh hooks and
 * display links run relative to one another. Most tests append to a list or raise a counter from
 * inside callbacks and compare it after a fixed number of turns. A turn runs the blocks already
 * queued and then makes one refresh, with frames numbered from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/app/DisplayLink.h"
#include "host/app/RunLoop.h"

namespace kite {
namespace host {
namespace {

TEST(RunLoopTest, ABlockPostedByABlockWaitsForTheNextTurn) {
    RunLoop loop;
    loop.setRefreshRate(0);
    std::vector<std::string> order;
    loop.post([&] {
        order.push_back("first");
        loop.post([&] { order.push_back("posted by first"); });
    });
    loop.post([&] { order.push_back("second"); });
    loop.addBeforeRefreshHook([&](uint64_t frame) { order.push_back("refresh " + std::to_string(frame)); });
    // The first turn runs both queued blocks and refresh 0; the block posted meanwhile opens the
    // second turn. Draining until empty would put it before refresh 0, and a block that keeps
    // reposting itself would then hold refreshes off forever.
    loop.runOnce(false);
    loop.runOnce(false);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "refresh 0", "posted by first", "refresh 1"}));
}

TEST(RunLoopTest, ABlockPostedForAfterTheNextRefreshWaitsForItAndRunsOnce) {
    RunLoop loop;
    loop.setRefreshRate(0);
    std::vector<std::string> order;
    loop.addBeforeRefreshHook([&](uint64_t frame) { order.push_back("refresh " + std::to_string(frame)); });
    loop.postAfterNextRefresh([&] { order.push_back("after a refresh"); });
    // Draining alone makes no refresh, so the block has to stay held.
    loop.drainQueue();
    EXPECT_TRUE(order.empty());
    loop.runOnce(false);
    loop.runOnce(false);
    // A third turn shows that the block is not run again.
    loop.runOnce(false);
    EXPECT_EQ(order, (std::vector<std::string>{"refresh 0", "after a refresh", "refresh 1", "refresh 2"}));
}

TEST(RunLoopTest, BlocksPostedFromOtherThreadsAllRunOnTheLoop) {
    RunLoop loop;
    loop.setRefreshRate(0);
    // A plain int is enough: the workers only post, and the increments run on the thread that
    // drains. Joining first makes sure all 4 * 100 blocks are queued by then.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&loop, &ran] {
            for (int j = 0; j < 100; ++j) loop.post([&ran] { ++ran; });
        });
    }
    for (std::thread& worker : workers) worker.join();
    loop.drainQueue();
    EXPECT_EQ(ran, 400);
}

TEST(RunLoopTest, StopEndsRunFromInsideARefresh) {
    RunLoop loop;
    loop.setRefreshRate(0);
    // Frame 2 is the third refresh, hence the count of 3. Nothing else here ends run(), so a stop
    // that went unnoticed would hang the test.
    loop.addAfterRefreshHook([&](uint64_t frame) {
        if (frame == 2) loop.stop();
    });
    loop.run();
    EXPECT_EQ(loop.getRefreshCount(), 3u);
}

// A frameInterval above 0 is used in place of preferredFps; 0 leaves the choice to preferredFps.
struct CallsCase {
    int refreshRate;
    int preferredFps;
    int frameInterval;
    int refreshes;
    int expectedCalls;
};

class DisplayLinkRateTest : public ::testing::TestWithParam<CallsCase> {};

TEST_P(DisplayLinkRateTest, CallsTheTargetOnEveryNthRefresh) {
    const CallsCase& c = GetParam();
    RunLoop loop;
    loop.setRefreshRate(c.refreshRate);
    int calls = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++calls; });
    if (c.frameInterval > 0) {
        link->setFrameInterval(c.frameInterval);
    } else {
        link->setPreferredFramesPerSecond(c.preferredFps);
    }
    link->addToRunLoop(loop);
    // Telling the target directly: the rate decides how many refreshes make one call.
    for (int i = 0; i < c.refreshes; ++i) link->onRefresh(loop, RunLoop::Clock::now());
    EXPECT_EQ(calls, c.expectedCalls);
}

// At 60 refreshes a second, a preferred 30 calls on every 2nd of 6 refreshes (3 calls) and 20 on
// every 3rd (2 calls). A preferred rate of 0, one above the refresh rate, or a refresh rate of 0
// calls on every refresh.
INSTANTIATE_TEST_SUITE_P(Rates, DisplayLinkRateTest,
                         ::testing::Values(CallsCase{60, 60, 0, 6, 6}, CallsCase{60, 30, 0, 6, 3},
                                           CallsCase{60, 20, 0, 6, 2}, CallsCase{60, 0, 0, 6, 6},
                                           CallsCase{60, 120, 0, 6, 6}, CallsCase{0, 30, 0, 6, 6},
                                           CallsCase{60, 0, 2, 6, 3}, CallsCase{60, 0, 0, 1, 1}));

TEST(DisplayLinkTest, InvalidatingItselfInItsCallbackIsSafeAndFinal) {
    RunLoop loop;
    loop.setRefreshRate(0);
    int calls = 0;
    // The type is spelled out because the lambda names link inside its own initializer, which auto
    // would not allow. Resetting it drops the test's pointer while the callback is still running,
    // so the link must be kept alive elsewhere until the callback returns.
    std::shared_ptr<DisplayLink> link = DisplayLink::create([&](DisplayLink& self) {
        ++calls;
        self.invalidate();
        link.reset();
    });
    link->addToRunLoop(loop);
    loop.runOnce(false);
    loop.runOnce(false);
    EXPECT_EQ(calls, 1);
}

TEST(DisplayLinkTest, ALinkAddedDuringARefreshIsFirstToldOnTheNext) {
    RunLoop loop;
    loop.setRefreshRate(0);
    std::vector<std::string> calls;
    std::shared_ptr<DisplayLink> second;
    auto first = DisplayLink::create([&](DisplayLink&) {
        calls.push_back("first");
        // The first link is called in both turns; the check keeps it from adding another link in
        // the second.
        if (!second) {
            second = DisplayLink::create([&](DisplayLink&) { calls.push_back("second"); });
            second->addToRunLoop(loop);
        }
    });
    first->addToRunLoop(loop);
    loop.runOnce(false);
    loop.runOnce(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "second"}));
}

}  // namespace
}  // namespace host
}  // namespace kite
