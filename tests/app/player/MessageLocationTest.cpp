// The player's messages name the source paths log readers know, never a path of the
// machine that built it: the fixture game makes every binding module refuse calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace player {
namespace {

using testing::fixture;
using testing::PlayerRun;

class MessageLocationTest : public ::testing::Test {
protected:
    // The game runs from a folder outside the checkout, so that only a message of the
    // build could name the checkout.
    static void SetUpTestSuite() {
        game = kite::testing::makeScratchFolder("kite-binding-errors");
        std::filesystem::copy(fixture("binding-errors"), game, std::filesystem::copy_options::recursive);
        run = new PlayerRun(testing::runPlayer("'" + game + "' --frames 2 --fps 0"));
    }
    static void TearDownTestSuite() {
        delete run;
        std::error_code ignored;
        std::filesystem::remove_all(game, ignored);
    }

    static std::string game;
    static PlayerRun* run;
};

std::string MessageLocationTest::game;
PlayerRun* MessageLocationTest::run = nullptr;

// The checkout as the build knows it, and as the tests' own files name it.
std::string checkout() { return testing::env("KITE_SOURCE_DIR"); }

TEST_F(MessageLocationTest, TheGameRefusedItsCallsAndEnded) {
    EXPECT_EQ(run->status, 0) << run->err.substr(0, 4000);
    EXPECT_TRUE(std::regex_search(run->out, std::regex("JS: binding errors: [0-9]{4,} calls refused"))) << run->out;
    EXPECT_NE(run->err.find("Invalid Native Object"), std::string::npos);
    EXPECT_NE(run->err.find("wrong number of arguments"), std::string::npos);
}

TEST_F(MessageLocationTest, NoMessageNamesTheCheckout) {
    ASSERT_FALSE(checkout().empty());
    EXPECT_EQ(run->out.find(checkout()), std::string::npos);
    EXPECT_EQ(run->err.find(checkout()), std::string::npos);
}

// Whatever the build's view of its files (absolute, or relative to the build folder when
// the compiler cache rewrites them), every location is one of the engine's tree.
TEST_F(MessageLocationTest, EveryLocationIsOfTheEngineTree) {
    const std::regex location("(\\[ERROR\\] \\(|jsb: ERROR: File |, location: )([^,:]+)(, [0-9]+\\)|: Line: |:[0-9]+\n)");
    size_t seen = 0;
    for (std::sregex_iterator it(run->err.begin(), run->err.end(), location), end; it != end; ++it, ++seen) {
        const std::string path = (*it)[2];
        EXPECT_EQ(path.rfind("kite/scripting/js-bindings/", 0), 0u) << (*it)[0];
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(seen, 1000u);
}

}  // namespace
}  // namespace player
}  // namespace kite
