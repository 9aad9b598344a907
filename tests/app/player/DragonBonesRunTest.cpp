// The sample game's DragonBones kite in the built player, headless: a real-time and a
// cached display of one export over the render flow and camera, in a copy of the sample
// game whose main.js is the fixture's.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/app/player/support/ScreenShot.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::env;
using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;
using kite::player::testing::readShot;
using kite::player::testing::Shot;

::testing::AssertionResult near(const uint8_t* pixel, int r, int g, int b) {
    const int expected[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(pixel[i] - expected[i]) > 8) {
            return ::testing::AssertionFailure() << "(" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                                 << int(pixel[2]) << ") is not near (" << r << ", " << g << ", " << b
                                                 << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The lines of `text` that start with `prefix`, the prefix cut off, joined by spaces.
std::string linesAfter(const std::string& text, const std::string& prefix) {
    std::string joined;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        const size_t end = text.find('\n', at);
        joined += (joined.empty() ? "" : " ") + text.substr(at + prefix.size(), end - at - prefix.size());
    }
    return joined;
}

TEST(DragonBonesRunTest, RealTimeAndCachedKitesDrawPlayAndTearDown) {
    const std::string game = kite::testing::makeScratchFolder("kite-player-dragonbones");
    const std::string data = kite::testing::makeScratchFolder("kite-player-dragonbones-data");
    ASSERT_FALSE(game.empty());
    const std::string copy = "cp -r '" + env("KITE_SOURCE_DIR") + "/games/sample/.' '" + game + "' && cp '" +
                             fixture("dragonbones") + "/main.js' '" + game + "/main.js'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const std::string shotPath = game + "/shot.png";
    // Images decode on the pool while frames run unpaced: the fixture counts its frames
    // from when the kites are ready and closes the game itself, so the frame budget is
    // only an upper bound, however slowly the machine decodes.
    const PlayerRun result = kite::player::testing::runPlayer(
        "'" + game + "' --frames 2000000 --fps 0 --fixed-step --audio null --screen 320x240@1 --data-dir '" + data +
        "' --screenshot '" + shotPath + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string firstMachine = result.out.substr(0, result.out.find("JS: restart\n"));
    ASSERT_NE(firstMachine.size(), result.out.size()) << result.out;

    // The clock's events reach the real-time display's callback in the armature's order;
    // the cached display sends its own.
    EXPECT_EQ(linesAfter(firstMachine, "JS: event live ").rfind("start frameEvent loopComplete frameEvent", 0), 0u)
        << firstMachine;
    EXPECT_EQ(linesAfter(firstMachine, "JS: event cached ").rfind("start loopComplete", 0), 0u) << firstMachine;

    // The ball on the wing: kite node x wing bone.
    const std::string attached = linesAfter(firstMachine, "JS: attached ");
    ASSERT_FALSE(attached.empty()) << firstMachine;
    EXPECT_EQ(attached, linesAfter(firstMachine, "JS: node x bone "));

    const std::string afterRestart = result.out.substr(firstMachine.size());
    EXPECT_NE(afterRestart.find("Starting to cleanup dragonbones object, count: "), std::string::npos) << afterRestart;
    EXPECT_NE(afterRestart.find("After cleanup, dragonbones object remained count: 0\n"), std::string::npos)
        << afterRestart;
    EXPECT_EQ(result.out.find("Leak dragonbones object"), std::string::npos);

    // The next machine's kites, both drawn: body (red) and tail (yellow) slot centres.
    Shot shot;
    ASSERT_TRUE(readShot(shotPath, &shot));
    ASSERT_EQ(shot.width, 320u);
    for (int x : {80, 220}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(near(shot.at(x, 146), 230, 60, 50));
        EXPECT_TRUE(near(shot.at(x, 90), 240, 200, 40));
    }
}

}  // namespace
