#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"

namespace {

using kite::player::testing::PlayerRun;
using kite::player::testing::runPlayer;

// The loader's own count of what it did before the player's main(), read from the
// statistics it writes on standard error ("final ..." lines come at exit); -1 when missing.
long loaderCount(const std::string& err, const std::string& what) {
    std::smatch match;
    const std::regex line(":\\s+" + what + ": ([0-9]+)\\n");
    return std::regex_search(err, match, line) ? std::stol(match[1]) : -1;
}

// Every symbol the loader looks up before main() is start-up time (about a microsecond
// each here). libnode bound at once costs some 64,000 lookups; with its function calls
// bound on first use about 34,000 are left, most of them libnode's vtables and data.
TEST(PlayerStartupLoader, LooksUpFewSymbolsBeforeMain) {
    const PlayerRun run = runPlayer("--version", "LD_DEBUG=statistics ");
    ASSERT_EQ(run.status, 0) << run.err;
    const long lookups = loaderCount(run.err, "number of relocations");
    ASSERT_GT(lookups, 0) << run.err;
    EXPECT_LT(lookups, 40000) << "symbol lookups before main(); the loader said:\n" << run.err;
}

}  // namespace
