// A game driving Spine from script in the built player for 180 frames, the clock stepped
// per frame: its own checks (listener log, JSON against binary poses, cached against
// real-time) end with their tally, which must show no failure.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"

namespace {

using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;

TEST(SpineGameRunTest, TheGamesOwnChecksAllPass) {
    const PlayerRun result = kite::player::testing::runPlayer("'" + fixture("spine-game") +
                                                              "' --frames 180 --fps 0 --fixed-step --audio null");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("JS: 5 passed, 0 failed\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

}  // namespace
