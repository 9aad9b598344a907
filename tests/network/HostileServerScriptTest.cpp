// The built player against hostile servers on loopback, as a game's script meets them:
// the hostile-servers game runs every attack in turn through its frames and logs one
// summary a attack. The player's peak memory is compared with an idle game's, its frames
// are counted, and a fresh connection must still work after all of it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/network/support/HostileServerBounds.h"
#include "tests/network/support/SocketIOPeer.h"
#include "tests/network/support/WebSocketPeer.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace player = kite::player::testing;
using kite::testing::SocketIOPeer;
using kite::testing::WebSocketPeer;

// The largest resident size of any player run so far, in bytes.
uint64_t peakOfPlayerRuns() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

std::string gameFolder(const std::string& name, const std::string& prelude, const std::string& script) {
    const std::string game = kite::testing::makeScratchFolder(name);
    std::filesystem::copy(player::fixture("../../../network/fixtures/hostile-servers"), game,
                          std::filesystem::copy_options::recursive);
    std::ofstream(game + "/main.js") << prelude << script;
    return game;
}

class HostileServerScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        webSockets = WebSocketPeer::startForSuite(&why);
        socketIO = webSockets != nullptr ? SocketIOPeer::startForSuite(&why) : nullptr;
        if (socketIO == nullptr) return;
        const std::string idle = gameFolder("kite-idle-game", "",
                                            "var frames = 0;\nfunction gameTick() { if (++frames === 600) close(); }\n");
        player::runPlayer("'" + idle + "' --fps 0 --frames 100000");
        idlePeak = peakOfPlayerRuns();
        const std::string prelude = "var WS_RAW = 'ws://127.0.0.1:" + std::to_string(webSockets->rawPort()) +
                                    "';\nvar WS_ECHO = 'ws://127.0.0.1:" + std::to_string(webSockets->wsPort()) +
                                    "';\nvar SIO = '" + socketIO->url(SocketIOPeer::Server::Scripted, "", "http") +
                                    "';\n";
        game = gameFolder("kite-hostile-servers-game", prelude,
                          player::slurp(player::fixture("../../../network/fixtures/hostile-servers/main.js")));
        run = new player::PlayerRun(player::runPlayer("'" + game + "' --fps 0 --frames 3000000"));
        attackPeak = peakOfPlayerRuns();
        std::error_code ignored;
        std::filesystem::remove_all(idle, ignored);
    }
    static void TearDownTestSuite() {
        delete run;
        delete socketIO;
        delete webSockets;
        std::error_code ignored;
        if (!game.empty()) std::filesystem::remove_all(game, ignored);
    }
    void SetUp() override {
        if (run == nullptr) {
            if (std::getenv("CI") != nullptr) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    // The summary line of one attack, without its "JS: name: " head; "" when there is none.
    static std::string summaryOf(const std::string& name) {
        std::istringstream stream(run->out);
        const std::string head = "JS: " + name + ": ";
        std::string found;
        for (std::string line; std::getline(stream, line);) {
            if (line.rfind(head, 0) == 0) found += (found.empty() ? "" : " | ") + line.substr(head.size());
        }
        return found;
    }

    static inline WebSocketPeer* webSockets = nullptr;
    static inline SocketIOPeer* socketIO = nullptr;
    static inline player::PlayerRun* run = nullptr;
    static inline std::string game;
    static inline std::string why;
    static inline uint64_t idlePeak = 0;
    static inline uint64_t attackPeak = 0;
};

TEST_F(HostileServerScriptTest, EveryAttackEndsAndThePlayerRunsOn) {
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_NE(run->out.find("JS: attacks done"), std::string::npos) << run->out << run->err;
    EXPECT_EQ(summaryOf("afterwards"), "still here") << run->out;
}

TEST_F(HostileServerScriptTest, FloodsReachScriptABudgetPerFrame) {
    std::smatch match;
    const std::string ws = summaryOf("ws text flood");
    ASSERT_TRUE(std::regex_match(ws, match, std::regex("messages true, most in a frame ([0-9]+), closed"))) << ws;
    EXPECT_LE(std::stoi(match[1].str()), 512) << ws;
    const std::string sio = summaryOf("sio event flood");
    ASSERT_TRUE(std::regex_match(sio, match, std::regex("events true, most in a frame ([0-9]+)")))
        << sio;
    EXPECT_LE(std::stoi(match[1].str()), 512) << sio;
}

TEST_F(HostileServerScriptTest, AServerThatDoesNotReadCostsOnePongAndFailsPastTheQueueBound) {
    std::smatch match;
    const std::string pings = summaryOf("ws ping flood");
    ASSERT_TRUE(std::regex_match(pings, match, std::regex("pongs=([0-9]+) sent=([0-9]+) \\| closed"))) << pings;
    EXPECT_LT(std::stoull(match[1].str()), std::stoull(match[2].str()) / 2) << pings;
    EXPECT_EQ(summaryOf("ws never reads"), "error, close");
}

TEST_F(HostileServerScriptTest, BadHandshakesReachScriptAsAnErrorThenADisconnect) {
    EXPECT_EQ(summaryOf("sio handshake-300-mib"), "error resource exceeds maximum size, disconnect");
    EXPECT_EQ(summaryOf("sio handshake-not-json"), "error The server's handshake answer is malformed, disconnect");
}

TEST_F(HostileServerScriptTest, PeakMemoryStaysNearTheIdleGamesAndNoFrameStalls) {
    EXPECT_LT(attackPeak, idlePeak + kite::testing::kMostPlayerGrowthUnderAttack)
        << "peak " << (attackPeak >> 20) << " MiB, idle game " << (idlePeak >> 20) << " MiB";
    // A frozen loop stalled for tens of seconds; the bound is generous for a loaded machine.
    std::smatch match;
    const std::string frames = summaryOf("frames");
    ASSERT_TRUE(std::regex_match(frames, match, std::regex("([0-9]+), longest gap ([0-9]+) ms"))) << frames;
    std::printf("player peak %llu MiB, idle game %llu MiB, longest frame gap %s ms\n",
                static_cast<unsigned long long>(attackPeak >> 20), static_cast<unsigned long long>(idlePeak >> 20),
                match[2].str().c_str());
    EXPECT_LT(std::stoi(match[2].str()), 5000) << frames;
}

}  // namespace
