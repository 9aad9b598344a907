// The built player ends, and restarts its script machine, while every kind of background
// work is in flight against a loopback server that holds its answers: the ways a game ends
// are the rows. Under the sanitizers a thread that outlives what it reads is a report, and
// the player waits for a report under way, so a row fails rather than ends cut off.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/host/urlsession/support/LoopbackHttpServer.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;
using kite::testing::LoopbackHttpServer;

constexpr const char* kServerName = "game.test";

struct EndCase {
    const char* name;
    const char* end;        // what the game does: "close", "restart" or "none"
    const char* arguments;  // of the player besides the game and its folder
};

class BackgroundWorkExitTest : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override {
        scratch = kite::testing::makeScratchFolder("kite-player-background-work");
        ASSERT_FALSE(scratch.empty());
        // Socket.IO handshakes answer after 5 ms, so connections go on opening as the game
        // ends; everything else waits until the server stops.
        server.route("/socket.io/1/", [](LoopbackHttpServer::Exchange& exchange) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            exchange.respond(200, {}, "sid1:60:60:websocket");
        });
        for (const char* path : {"/hold", "/socket.io/1/websocket/sid1"}) {
            server.route(path, [](LoopbackHttpServer::Exchange& exchange) { exchange.waitForGate("never"); });
        }
        ASSERT_TRUE(server.start());
    }

    void TearDown() override {
        server.stop();
        std::filesystem::remove_all(scratch);
    }

    // The game reaches the server by a name of the player's host table, which the process
    // tears down as it ends: a thread still starting exchanges then reads freed memory.
    PlayerRun play(const EndCase& row) {
        std::string url = server.url("");
        url.replace(url.find("127.0.0.1"), 9, kServerName);
        std::ofstream(scratch + "/work.json") << "{\"server\": \"" << url << "\", \"end\": \"" << row.end
                                              << "\", \"socketIo\": 300}";
        // Under the address sanitizer leaks are looked for too: work that ends with the game
        // lets go of everything it holds, Socket.IO connections still opening included.
        return kite::player::testing::runPlayer("'" + fixture("background-work") + "' --fps 0 " + row.arguments +
                                                " --data-dir '" + scratch + "' --timeout 120 --host " + kServerName +
                                                "=127.0.0.1");
    }

    LoopbackHttpServer server;
    std::string scratch;
};

TEST_P(BackgroundWorkExitTest, EndsCleanlyWithWorkInFlight) {
    const PlayerRun run = play(GetParam());
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer"}) {
        EXPECT_EQ(run.err.find(report), std::string::npos) << report << "\n" << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, BackgroundWorkExitTest,
                         ::testing::Values(EndCase{"CloseAtFrame3", "close", ""},
                                           EndCase{"FramesRunOut", "none", "--frames 3"},
                                           EndCase{"RestartsThenFramesRunOut", "restart", "--frames 9"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
