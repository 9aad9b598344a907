// Objects of every class that calls back into script, each with its listeners set, played
// for forty frames and still alive when the engine is cleaned up, at a restart and at the
// end: the cleanup finalizes them, their event objects and their parts in the table's own
// order and in orders shuffled by the seed, and no finalizer may be handed a script object
// the cleanup already let go (teardown.js). Video players and web views whose script
// object was collected play on until then, and none of them outlives its machine.
// Requests wait for a server that never answers, so they are in flight when the machine
// ends; the threads stopped after it deliver them cancelled, to callbacks of requests the
// cleanup freed.
#include <cstdint>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "foundation/BackgroundThreads.h"
#include "media-views/VideoPlayer.h"
#include "media-views/WebView.h"
#include "scripting/jswrapper/Object.h"
#include "tests/bindings/torture/TortureFixture.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"

namespace {

using kite::torture::tortureSeed;

// The live video players and web views, and how many of them no script object holds.
struct LiveViews {
    int alive = 0;
    int withoutScriptObject = 0;
};

template <typename View>
void countLive(LiveViews* views, bool machineRuns) {
    View::forEachLive([views, machineRuns](View* view) {
        ++views->alive;
        if (!machineRuns) return;
        se::Object* bound = se::Object::getObjectWithPtr(view);
        if (bound == nullptr) {
            ++views->withoutScriptObject;
        } else {
            bound->decRef();
        }
    });
}

LiveViews liveViews(bool machineRuns) {
    LiveViews views;
    countLive<kite::VideoPlayer>(&views, machineRuns);
    countLive<kite::WebView>(&views, machineRuns);
    return views;
}

TEST_F(BindingTortureTest, EveryListeningClassIsLeftToTheCleanup) {
    EXPECT_EQ(sweepScript("Teardown.uncovered().join('\\n')"), "")
        << "classes with listening members that teardown.js neither makes nor names";
    EXPECT_EQ(sweepScript("Teardown.staleNames().join('\\n')"), "")
        << "classes teardown.js names that no longer have a listening member";
}

// 0: the table's own order; any other: a shuffle by the seed and the parameter.
class TeardownSweep : public BindingTortureTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        // Requests wait here until the server stops, after the machine's end.
        server.route("/held", [](kite::testing::LoopbackHttpServer::Exchange& exchange) { exchange.waitForGate("never"); });
        ASSERT_TRUE(server.start());
        BindingTortureTest::SetUp();
    }
    void TearDown() override {
        // The cleanup at the end runs in the fixture's TearDown, in the order under test;
        // the requests it left in flight are delivered, cancelled, afterwards.
        BindingTortureTest::TearDown();
        kite::BackgroundThreads::stopAll(kite::BackgroundThreads::Occasion::End);
        se::Object::setCleanupOrderSeed(0);
        EXPECT_EQ(liveViews(false).alive, 0) << "video players or web views outlived the machine's end";
    }
    uint32_t order() const { return GetParam() == 0 ? 0 : tortureSeed() * 31 + GetParam(); }
    // Eight of each, forty frames; the filler objects made first lay the table out anew.
    std::string makeListening() {
        kite::testing::setGlobalString("HELD_URL", server.url("/held"));
        return sweepScript("JSON.stringify(Teardown.makeListening(8, 40, " + std::to_string(order() % 61) + "))");
    }
    // The objects were made and their listeners were called back while they played.
    void expectListening(const std::string& counts) {
        EXPECT_TRUE(std::regex_search(counts, std::regex("\"made\":([1-9][0-9]{2,}|[5-9][0-9])")))
            << counts;
        EXPECT_TRUE(std::regex_search(counts, std::regex("\"calledBack\":([1-9][0-9]{2,}|[5-9][0-9])")))
            << counts;
        // The cleanup meets players and views both with and without their script object.
        const LiveViews views = liveViews(true);
        EXPECT_GT(views.withoutScriptObject, 0);
        EXPECT_GT(views.alive, views.withoutScriptObject);
    }

    kite::testing::LoopbackHttpServer server;
};

TEST_P(TeardownSweep, ListeningObjectsAliveAtARestartAndAtTheEnd) {
    se::Object::setCleanupOrderSeed(order());
    printf("cleanup order %u (seed %u)\n", order(), tortureSeed());
    for (int restart = 0; restart < 2; ++restart) {
        expectListening(makeListening());
        kite::torture::endErrorCapture();
        restartEngine();
        ASSERT_FALSE(HasFatalFailure());
        // What the old machine's requests hand back now reaches none of its objects.
        kite::BackgroundThreads::stopAll(kite::BackgroundThreads::Occasion::Restart);
        EXPECT_EQ(liveViews(false).alive, 0) << "video players or web views outlived their machine";
        loadSweep();
    }
    expectListening(makeListening());
}

INSTANTIATE_TEST_SUITE_P(Orders, TeardownSweep, ::testing::Values(0u, 1u, 2u));

}  // namespace
