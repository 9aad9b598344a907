// Objects of every class that calls back into script, each with its listeners set, played
// for forty frames and still alive when the engine is cleaned up, at a restart and at the
// end: the cleanup finalizes them, their event objects and their parts in the table's own
// order and in orders shuffled by the seed, and no finalizer may be handed a script object
// the cleanup already let go (teardown.js).
#include <cstdint>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "scripting/jswrapper/Object.h"
#include "tests/bindings/torture/TortureFixture.h"

namespace {

using kite::torture::tortureSeed;

TEST_F(BindingTortureTest, EveryListeningClassIsLeftToTheCleanup) {
    EXPECT_EQ(sweepScript("Teardown.uncovered().join('\\n')"), "")
        << "classes with listening members that teardown.js neither makes nor names";
    EXPECT_EQ(sweepScript("Teardown.staleNames().join('\\n')"), "")
        << "classes teardown.js names that no longer have a listening member";
}

// 0: the table's own order; any other: a shuffle by the seed and the parameter.
class TeardownSweep : public BindingTortureTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void TearDown() override {
        // The cleanup at the end runs in the fixture's TearDown, in the order under test.
        BindingTortureTest::TearDown();
        se::Object::setCleanupOrderSeed(0);
    }
    uint32_t order() const { return GetParam() == 0 ? 0 : tortureSeed() * 31 + GetParam(); }
    // Eight of each, forty frames; the filler objects made first lay the table out anew.
    std::string makeListening() {
        return sweepScript("JSON.stringify(Teardown.makeListening(8, 40, " + std::to_string(order() % 61) + "))");
    }
    // The objects were made and their listeners were called back while they played.
    void expectListening(const std::string& counts) {
        EXPECT_TRUE(std::regex_search(counts, std::regex("\"made\":([1-9][0-9]{2,}|[5-9][0-9])")))
            << counts;
        EXPECT_TRUE(std::regex_search(counts, std::regex("\"calledBack\":([1-9][0-9]{2,}|[5-9][0-9])")))
            << counts;
    }
};

TEST_P(TeardownSweep, ListeningObjectsAliveAtARestartAndAtTheEnd) {
    se::Object::setCleanupOrderSeed(order());
    printf("cleanup order %u (seed %u)\n", order(), tortureSeed());
    for (int restart = 0; restart < 2; ++restart) {
        expectListening(makeListening());
        kite::torture::endErrorCapture();
        restartEngine();
        ASSERT_FALSE(HasFatalFailure());
        loadSweep();
    }
    expectListening(makeListening());
}

INSTANTIATE_TEST_SUITE_P(Orders, TeardownSweep, ::testing::Values(0u, 1u, 2u));

}  // namespace
