// Every bound class and function script can see, found at run time and called the ways a
// careless game script could: on receivers without a native object, on wrappers whose
// native object is gone, after a restart, with arguments of every wrong kind; and the
// native-to-script map after thousands of objects made and dropped. The sweep itself is
// script (sweep.js); a crash or sanitizer report prints the seed and the call it was in.
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "tests/bindings/torture/TortureFixture.h"

namespace {

using kite::torture::collect;
using kite::torture::sourceFile;
using kite::torture::tortureSeed;

// The paired script objects by class, for a map that did not come back to its size.
std::string pairedByClass() {
    std::map<std::string, int> counts;
    for (const auto& entry : se::NativePtrToSeObjectMap::instance()) {
        se::Class* cls = entry.second->getClass();
        ++counts[cls != nullptr ? cls->getName() : "<no class>"];
    }
    std::string text;
    for (const auto& count : counts) text += count.first + ": " + std::to_string(count.second) + "\n";
    return text;
}

std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') lines.insert(line);
    }
    return lines;
}

// A class or member added to the engine fails here until surface.txt names it, so the
// sweep never silently misses it (KITE_TORTURE_WRITE_SURFACE=1 rewrites the list).
TEST_F(BindingTortureTest, TheSurfaceIsTheCommittedList) {
    const std::string found = sweepScript("Torture.listing()");
    const std::string path = std::string(KITE_TORTURE_DIR) + "/surface.txt";
    if (getenv("KITE_TORTURE_WRITE_SURFACE") != nullptr) {
        std::ofstream(path) << "# Every class and member the binding torture sweep knows, as the engine registers them.\n"
                            << found << "\n";
    }
    const std::set<std::string> known = linesOf(sourceFile("surface.txt"));
    const std::set<std::string> runtime = linesOf(found);
    std::string added, gone;
    for (const std::string& line : runtime) {
        if (known.count(line) == 0) added += "  " + line + "\n";
    }
    for (const std::string& line : known) {
        if (runtime.count(line) == 0) gone += "  " + line + "\n";
    }
    EXPECT_EQ(added, "") << "registered but not in tests/bindings/torture/surface.txt";
    EXPECT_EQ(gone, "") << "in tests/bindings/torture/surface.txt but no longer registered";
    EXPECT_GT(runtime.size(), 1000u);
    EXPECT_EQ(sweepScript("Torture.staleNames().join()"), "") << "names in sweep.js's lists that nothing registers";
}

// The classes are cut in shards by their place in the walk, so ctest runs them side by side.
constexpr int kShards = 4;

class BindingTortureSweep : public BindingTortureTest, public ::testing::WithParamInterface<int> {};

TEST_P(BindingTortureSweep, EveryMemberOnEveryReceiverWithEveryWrongArgument) {
    expectSweptShard(GetParam(), kShards, "", "shard");
}

INSTANTIATE_TEST_SUITE_P(Shards, BindingTortureSweep, ::testing::Range(0, kShards));

// Wrappers whose native object went away with its owner, or with the script's last
// reference and a collection: every member is called on them.
TEST_F(BindingTortureTest, WrappersOfReleasedNativesAreSafe) {
    sweepScript("Owners.releasedByOwner();");
    sweepScript("Owners.releasedByCollection();");
    const int calls = std::stoi(sweepScript("Torture.log.calls"));
    printf("%d calls on released wrappers\n", calls);
    EXPECT_GT(calls, 1000);
}

// What script held before a restart is gone with its engine; the singletons and statics
// give new objects that work in the new engine.
TEST_F(BindingTortureTest, TheSurfaceAfterARestart) {
    sweepScript("Owners.fillPool(); Owners.keepSingletons();");
    kite::torture::endErrorCapture();
    restartEngine();
    ASSERT_FALSE(HasFatalFailure());
    loadSweep();
    sweepScript("Owners.fillPool(); Owners.keepSingletons(); Owners.callSingletons();");
}

// Thousands of skeletons, armatures, nodes and sounds made and dropped: the map of native
// objects to script objects is back at its size, and no object answers as another class.
TEST_F(BindingTortureTest, MakeAndDropLeavesTheMapAsItWas) {
    // One round first: the shared data (skeleton data, bone and slot data) is paired once
    // and stays with the data.
    sweepScript("Owners.makeAndDrop(1);");
    collect();
    const size_t atStart = se::NativePtrToSeObjectMap::size();
    for (int round = 0; round < 40; ++round) {
        sweepScript("Owners.makeAndDrop(50);");
        collect();
    }
    EXPECT_EQ(sweepScript("Owners.stale.join('\\n')"), "") << "seed " << tortureSeed();
    collect();
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), atStart) << pairedByClass();
}

}  // namespace
