// The engine's cleanup with DragonBones cache displays whose event objects script has seen
// still alive, in the built player: eight cached kites of the sample, each listening for
// 'start', at a restart after forty frames and at the end of the run. The cleanup must
// never hand a display's finalizer a script object it already let go, so the player built
// with the sanitizers runs it too.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::env;
using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;

TEST(DragonBonesTeardownRunTest, ListeningCachedKitesAliveAtARestartAndAtTheEnd) {
    const std::string game = kite::testing::makeScratchFolder("kite-player-dragonbones-teardown");
    const std::string data = kite::testing::makeScratchFolder("kite-player-dragonbones-teardown-data");
    ASSERT_FALSE(game.empty());
    const std::string copy = "cp -r '" + env("KITE_SOURCE_DIR") + "/games/sample/.' '" + game + "' && cp '" +
                             fixture("dragonbones-teardown") + "/main.js' '" + game + "/main.js'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const PlayerRun result = kite::player::testing::runPlayer(
        "'" + game + "' --frames 100 --fps 0 --audio null --screen 320x240@1 --data-dir '" + data + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    // Both machines' kites played and sent their start events before they were ended.
    const std::string played = "JS: teardown: 8 start events\n";
    const size_t first = result.out.find(played);
    ASSERT_NE(first, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("JS: teardown: restart\n", first), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(played, first + played.size()), std::string::npos) << result.out;
}

}  // namespace
