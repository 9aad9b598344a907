// Script that frees or replaces what is calling it, in the built player: skeletons
// re-initialised from each of their six listeners while the middleware manager updates
// them, the engine restarted from a start listener, and after the restart the game closed
// from an event listener (fixture "reentry", over a copy of the sample game); web views
// destroyed or reloaded from inside their callbacks (fixture "media-reentry"); labels drawn,
// initialised, rebound and dropped from inside the calls they make into their node,
// component and text, the engine restarted from inside each of those calls and from inside
// a "_ctor", then the game closed from inside one (fixture "label-reentry", over a copy of
// the sample game).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::env;
using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;

TEST(ReentryRunTest, ListenersReinitialiseRestartAndCloseWhatCallsThem) {
    const std::string game = kite::testing::makeScratchFolder("kite-player-reentry");
    const std::string data = kite::testing::makeScratchFolder("kite-player-reentry-data");
    ASSERT_FALSE(game.empty() || data.empty());
    const std::string copy = "cp -r '" + env("KITE_SOURCE_DIR") + "/games/sample/.' '" + game + "' && cp '" +
                             fixture("spine-game") + "/showcase.json' '" + fixture("spine-game") + "/showcase.atlas' '" +
                             game + "' && cp -r '" + fixture("reentry") + "/.' '" + game + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const PlayerRun result = kite::player::testing::runPlayer("'" + game + "' --frames 1000 --fps 0 --audio null --data-dir '" +
                                                              data + "'");
    // close() ends the run with the status of a game that closed itself.
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string heard =
        "heard setStartListener 1, setEventListener 1, setCompleteListenerNative 1, setEndListener 1, "
        "setInterruptListener 1, setDisposeListener 1\n";
    EXPECT_NE(result.out.find("JS: reentry: " + heard + "JS: reentry: the listener returned\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("JS: reentry: after the restart " + heard + "JS: reentry: closing from a listener\n"),
              std::string::npos)
        << result.out;
    std::system(("rm -rf '" + game + "' '" + data + "'").c_str());
}

TEST(ReentryRunTest, WebViewsDestroyedFromInsideTheirCallbacks) {
    const std::string game = kite::testing::makeScratchFolder("kite-player-media-reentry");
    ASSERT_FALSE(game.empty());
    const std::string copy = "cp -r '" + fixture("video") + "/.' '" + game + "' && cp -r '" + fixture("media-reentry") +
                             "/.' '" + game + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const PlayerRun result =
        kite::player::testing::runPlayer("'" + game + "' --frames 2000000 --fps 0 --fixed-step --audio null");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("JS: media-reentry: heard destroyed when asked, destroyed when called, destroyed when "
                              "loaded, reloaded when loaded\n"),
              std::string::npos)
        << result.out;
    std::system(("rm -rf '" + game + "'").c_str());
}

// Each line: the way the label calls into script, what was done from inside, how often the
// call came during one render (twice for a new label, laid out and then given its string;
// the nested render and init add none, and a component dropped from inside is collected
// before the second) and whether the label's records stayed the ones script had.
TEST(ReentryRunTest, LabelsDrawnInitialisedAndDroppedFromInsideTheirCallsIntoScript) {
    const std::string game = kite::testing::makeScratchFolder("kite-player-label-reentry");
    const std::string data = kite::testing::makeScratchFolder("kite-player-label-reentry-data");
    ASSERT_FALSE(game.empty() || data.empty());
    const std::string copy = "cp -r '" + env("KITE_SOURCE_DIR") + "/games/sample/.' '" + game + "' && cp -r '" +
                             fixture("label-reentry") + "/.' '" + game + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const PlayerRun result = kite::player::testing::runPlayer("'" + game + "' --frames 100 --fps 0 --audio null --data-dir '" +
                                                              data + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string heard = "setContentSize render 2 kept, setContentSize init 2 kept, setContentSize ctor 2 kept, "
                              "setContentSize drop 1 kept, node render 2 kept, node init 2 kept, node ctor 2 kept, "
                              "node drop 2 kept, string render 3 kept, string init 3 kept, string ctor 3 kept, "
                              "string drop 3 kept\n";
    const char* const restarts[] = {"setContentSize", "node", "string", "ctor"};
    for (int start = 0; start < 4; ++start) {
        EXPECT_NE(result.out.find("JS: label-reentry: start " + std::to_string(start) + ": " + heard +
                                  "JS: label-reentry: restarting from inside " + restarts[start] + "\n"),
                  std::string::npos)
            << result.out;
    }
    EXPECT_NE(result.out.find("JS: label-reentry: start 4: " + heard + "JS: label-reentry: closing from setContentSize\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("JS: label-reentry: setContentSize returned"), std::string::npos) << result.out;
    std::system(("rm -rf '" + game + "' '" + data + "'").c_str());
}

}  // namespace
