#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::env;
using kite::player::testing::PlayerRun;
using kite::player::testing::runPlayer;

// The loader's own count of what it did before the player's main(), read from the
// statistics it writes on standard error ("final ..." lines come at exit); -1 when missing.
long loaderCount(const std::string& err, const std::string& what) {
    std::smatch match;
    const std::regex line(":\\s+" + what + ": ([0-9]+)\\n");
    return std::regex_search(err, match, line) ? std::stol(match[1]) : -1;
}

// Every symbol the loader looks up before main() is start-up time (about half a
// microsecond each here). Debian's libnode, bound at once, costs some 59,000 lookups; its
// copy, still bound at once but with its calls and pointers to its own functions bound
// already, about 18,000 with the player's own calls bound at once too, most of them
// libnode's data and the C library.
TEST(PlayerStartupLoader, LooksUpFewSymbolsBeforeMain) {
    const PlayerRun run = runPlayer("--version", "LD_DEBUG=statistics ");
    ASSERT_EQ(run.status, 0) << run.err;
    const long lookups = loaderCount(run.err, "number of relocations");
    ASSERT_GT(lookups, 0) << run.err;
    EXPECT_LT(lookups, 20000) << "symbol lookups before main(); the loader said:\n" << run.err;
}

// Libraries the runtime opens when a feature first needs them, which the sample's first
// frames (sprites from PNG files, a label, DragonBones, storage) never do; each would add
// its own and its dependencies' mapping, lookups and constructors to every start.
const char* const kLibrariesOpenedOnFirstUse[] = {
    "libcairo.so.2", "libpango-1.0.so.0", "libpangocairo-1.0.so.0", "libgobject-2.0.so.0", "libglib-2.0.so.0",
    "libcurl.so.4",  "libtiff.so.6",      "libLerc.so.4",           "libwebp.so.7",        "libminizip.so.1",
    "libX11.so.6",
};

TEST(PlayerStartupLoader, TheSampleStartsWithoutTheLibrariesOpenedOnFirstUse) {
    const std::string data = kite::testing::makeScratchFolder("kite-startup-data");
    ASSERT_FALSE(data.empty());
    const std::string game = env("KITE_SOURCE_DIR") + "/games/sample";
    const PlayerRun run =
        runPlayer("'" + game + "' --frames 3 --fps 0 --audio null --data-dir '" + data + "'", "LD_DEBUG=files ");
    std::filesystem::remove_all(data);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(run.err.find("file=libnode.so.108 ["), std::string::npos) << "the loader wrote no list of files";
    for (const char* library : kLibrariesOpenedOnFirstUse) {
        EXPECT_EQ(run.err.find(std::string("file=") + library + " ["), std::string::npos) << library << " was loaded";
    }
}

}  // namespace
