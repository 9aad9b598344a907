// The end of the application in the built player, each way a row: events the event file
// still holds for the frame it terminates in, exceptions thrown by what close() cancels,
// two restarts of the engine in one frame while a downloader holds a URL session, and a
// writable folder named relative to where the player starts. Under the sanitizers the
// player's teardown is checked for freed memory and leaks too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;
using kite::testing::LoopbackHttpServer;

struct EndCase {
    const char* name;
    const char* work;       // work.json of the "application-end" game, with "%s" for the server
    const char* arguments;  // of the player besides the game; "@name" names a fixture
    int status;
    const char* shown;      // in the output
    const char* absent;     // never in the output; null for nothing
    const char* dataDir = nullptr;  // relative to the player's folder; the scratch folder when null
};

void PrintTo(const EndCase& row, std::ostream* out) { *out << row.name; }

const EndCase kCases[] = {
    // The application has ended: the rest of its last frame's events go unplayed.
    {"TouchAfterTerminate", nullptr, "@lifecycle --frames 5 --events @events/touch-after-terminate.jsonl", 0,
     "LifecycleLogService: applicationWillTerminate:", "JS: touch"},
    {"UiTapAfterTerminate", nullptr, "@lifecycle --frames 5 --events @events/ui-after-terminate.jsonl", 0,
     "LifecycleLogService: applicationWillTerminate:", "no view matches"},
    // What script throws during close() is counted like any other uncaught exception, and
    // script called after it still runs.
    {"ThrowInCloseThenLog", R"({"case": "throw-in-close", "server": "%s", "loadend": true})", "", 5,
     "JS: end: onloadend\n", nullptr},
    {"ThrowInClose", R"({"case": "throw-in-close", "server": "%s", "loadend": false})", "", 5,
     "kite-player: exit status 5: 1 uncaught script exception\n", nullptr},
    // The first restart's downloader ends its URL session after the second restart began.
    {"RestartTwiceWithADownloader", R"({"case": "restart-twice"})", "--frames 8", 0, "JS: end: restarting twice\n",
     nullptr},
    // A writable folder named from where the player starts takes the game's files.
    {"RelativeDataDir", R"({"case": "save"})", "--frames 2", 0, "JS: end: saved true\nJS: end: read back kept\n",
     "refused to write", "dd"},
    {"RelativeDataDirClimbing", R"({"case": "save"})", "--frames 2", 0, "JS: end: stored yes\n", "refused to write",
     "./sub/../dd"},
};

std::string withFixtures(const std::string& arguments) {
    std::string expanded;
    size_t at = 0;
    while (at < arguments.size()) {
        size_t end = arguments.find(' ', at);
        if (end == std::string::npos) end = arguments.size();
        std::string word = arguments.substr(at, end - at);
        if (!word.empty() && word[0] == '@') word = "'" + fixture(word.substr(1)) + "'";
        if (!word.empty()) expanded += word + " ";
        at = end + 1;
    }
    return expanded;
}

class ApplicationEndRunTest : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override {
        scratch = kite::testing::makeScratchFolder("kite-player-application-end");
        ASSERT_FALSE(scratch.empty());
        server.route("/hold", [](LoopbackHttpServer::Exchange& exchange) { exchange.waitForGate("never"); });
        ASSERT_TRUE(server.start());
    }

    void TearDown() override {
        server.stop();
        std::filesystem::remove_all(scratch);
    }

    PlayerRun play(const EndCase& row) {
        const std::string dataDir = row.dataDir != nullptr ? row.dataDir : scratch;
        std::string arguments = withFixtures(row.arguments);
        if (row.work != nullptr) {
            const std::string folder = row.dataDir != nullptr ? scratch + "/dd" : scratch;
            std::filesystem::create_directories(folder);
            std::string work = row.work;
            const size_t slot = work.find("%s");
            if (slot != std::string::npos) work.replace(slot, 2, server.url(""));
            std::ofstream(folder + "/work.json") << work;
            arguments = "'" + fixture("application-end") + "' " + arguments;
        }
        return kite::player::testing::runPlayer(arguments + " --fps 0 --audio null --timeout 120 --data-dir '" +
                                                    dataDir + "'",
                                                "cd '" + scratch + "' && ");
    }

    LoopbackHttpServer server;
    std::string scratch;
};

TEST_P(ApplicationEndRunTest, EndsWithItsStatusAndNothingTouchedAfter) {
    const EndCase& row = GetParam();
    const PlayerRun run = play(row);
    const std::string output = run.out + run.err;
    EXPECT_EQ(run.status, row.status) << output;
    EXPECT_NE(output.find(row.shown), std::string::npos) << output;
    if (row.absent != nullptr) {
        EXPECT_EQ(output.find(row.absent), std::string::npos) << output;
    }
    for (const char* report : {"Check failed", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        EXPECT_EQ(output.find(report), std::string::npos) << report << "\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, ApplicationEndRunTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
