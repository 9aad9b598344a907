/*
 * Compares the text dump of loaded skeleton data with stored dumps, and also checks that the
 * comparison itself notices an altered number. One test runs the built command-line tool through
 * the shell to see its exit code and error text, and the last one pins how the dump writer spells
 * NaN, infinities and negative zero. Fixture paths are relative, so the tests depend on the
 * working directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/spine/runtime/DumpComparison.h"
#include "tools/spine/DumpWriter.h"
#include "tools/spine/SkeletonDump.h"
#include "tools/spine/SkeletonFiles.h"

namespace {

// A file that can't be opened gives an empty string rather than an error, so callers that need the
// content assert that it isn't empty.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct FixturePair {
    std::string skeleton, atlas;
};

std::vector<FixturePair> fixturePairs() {
    std::vector<FixturePair> pairs;
    std::istringstream list(readText("fixtures/pairs.txt"));
    FixturePair pair;
    while (list >> pair.skeleton >> pair.atlas) pairs.push_back(pair);
    return pairs;
}

// The reference runtime's dumps (tools/spine-peer/make-expected.sh) of every fixture.
TEST(SpineDump, EveryFixtureEqualsTheReferenceRuntime) {
    std::vector<FixturePair> pairs = fixturePairs();
    // Without this floor, a missing or cut-off list would leave the loop with nothing to compare
    // and the test would pass.
    ASSERT_GE(pairs.size(), 4u);
    for (const FixturePair& pair : pairs) {
        SCOPED_TRACE(pair.skeleton + " with " + pair.atlas);
        kite::spinetool::SkeletonFiles files;
        ASSERT_TRUE(files.load("fixtures/" + pair.skeleton + ".json", "fixtures/" + pair.atlas + ".atlas")) << files.error();
        std::string expected = readText("expected/" + pair.skeleton + "--" + pair.atlas + ".dump");
        ASSERT_FALSE(expected.empty());
        std::string difference =
            kite::test::firstDumpDifference(kite::spinetool::dumpSkeletonData(*files.data()), expected, 1e-4);
        EXPECT_EQ("", difference);
    }
}

TEST(SpineDump, ComparisonCatchesAChangedValue) {
    std::string expected = readText("expected/showcase--showcase.dump");
    std::string changed = expected;
    size_t at = changed.find("length=40");
    ASSERT_NE(std::string::npos, at);
    // The 9 is the length of "length=40", so only that text is swapped. The value moves by 0.01,
    // well beyond the 1e-4 tolerance.
    changed.replace(at, 9, "length=40.01");
    EXPECT_NE("", kite::test::firstDumpDifference(changed, expected, 1e-4));
    EXPECT_EQ("", kite::test::firstDumpDifference(expected, expected, 1e-4));
}

// Returns the tool's exit code, or -1 if the binary directory is unset or the process didn't exit
// normally. Standard error goes through a temporary file, with the process id in its name so that
// test processes running side by side don't overwrite each other's.
int runTool(const std::string& arguments, std::string& errors) {
    const char* binaryDir = std::getenv("KITE_BINARY_DIR");
    if (!binaryDir) return -1;
    const char* tmp = std::getenv("TMPDIR");
    std::string errorFile = std::string(tmp ? tmp : "/tmp") + "/kite-spine-test-" + std::to_string(getpid()) + ".err";
    std::string command = std::string(binaryDir) + "/bin/kite-spine " + arguments + " >/dev/null 2>" + errorFile;
    int status = std::system(command.c_str());
    errors = readText(errorFile);
    std::remove(errorFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SpineDump, ToolExitsOneWithTheErrorOnABadFile) {
    if (!std::getenv("KITE_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    std::string errors;
    // The good run comes first: it shows that the tool starts and accepts these fixtures, so the
    // failures below come from the one argument that changes.
    EXPECT_EQ(0, runTool("dump fixtures/showcase.json fixtures/showcase.atlas", errors));
    EXPECT_EQ(1, runTool("dump fixtures/showcase.atlas fixtures/showcase.atlas", errors));
    EXPECT_NE(std::string::npos, errors.find("Invalid JSON")) << errors;
    EXPECT_EQ(1, runTool("dump fixtures/showcase.json fixtures/missing.atlas", errors));
    EXPECT_NE(std::string::npos, errors.find("missing.atlas")) << errors;
}

}  // namespace

namespace {

// Numbers no pose should hold still reach the dump spelt as the reference runtime spells
// them, so a pose both runtimes break compares equal.
TEST(SpineDump, NumbersOutsideTheRealsAreSpeltAsTheReferenceRuntimeSpellsThem) {
    kite::spinetool::DumpWriter out;
    // Negating a NaN changes only its sign, which must not show in the dump; negative zero
    // likewise loses its sign.
    out.word("b").number(std::nan("")).number(-std::nan("")).number(HUGE_VAL).number(-HUGE_VAL).number(-0.0).number(0.5);
    out.endLine();
    EXPECT_EQ("b NaN NaN Infinity -Infinity 0 0.5\n", out.result());
}

}  // namespace
