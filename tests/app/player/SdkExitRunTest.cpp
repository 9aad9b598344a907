// The player ending at every point of the SDK's flows, driven through the event file
// against the SDK servers' fixture: whatever the SDK shows or counts down at that moment
// (the login card's code countdown, the progress HUD, a dialog, the welcome banner, a page
// loading, a request in flight, before or after a restart) goes before the host's timers,
// run loop and settings do, so the run ends without a sanitizer report, a signal or an
// abort. (The floating ball is never shown by the login road.)
#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/app/player/support/SdkLoginGame.h"
#include "tests/publisher-sdk/support/FixtureServer.h"

namespace {

using kite::player::testing::PlayerRun;
using kite::player::testing::SdkLoginGame;
using kite::testing::FixtureServer;

constexpr const char* kPhone = "13800138000";
constexpr const char* kPhoneField = "QLLoginView UITextField[placeholder=\"请输入手机号\"]";
constexpr const char* kCodeField = "QLLoginView UITextField[placeholder=\"请输入验证码\"]";

// The login by code, step by step: the agreement at 30, the number at 31, the code asked
// for (the countdown starts) at 32, 20 s of the countdown at 33, the code at 34 and the
// login at 35; the answer brings the welcome banner.
std::string codeLogin() {
    std::string lines;
    lines += SdkLoginGame::ui(30, "tap", "QLLoginView QLProtocolView UIButton");
    lines += SdkLoginGame::ui(31, "type", kPhoneField, SdkLoginGame::text(kPhone));
    lines += SdkLoginGame::ui(32, "tap", "QLLoginView QLCodeButton");
    lines += "{\"frame\": 33, \"type\": \"advance\", \"seconds\": 20}\n";
    lines += SdkLoginGame::ui(34, "type", kCodeField, SdkLoginGame::text("123456"));
    lines += SdkLoginGame::ui(35, "tap", "QLLoginView UIButton[title=\"登录\"]");
    return lines;
}

// The code asked for without the agreement: the progress HUD tells so for a while.
std::string refusedCode() {
    return SdkLoginGame::ui(31, "type", kPhoneField, SdkLoginGame::text(kPhone)) +
           SdkLoginGame::ui(32, "tap", "QLLoginView QLCodeButton");
}

// A page of the agreement opened from the card's sentence, loading.
std::string agreementPage() {
    return SdkLoginGame::ui(30, "tap", "QLLoginView QLProtocolView UITextView");
}

struct ExitCase {
    const char* name;
    std::string (*events)();
    // The login's answer: an account in its cancellation period shows a dialog first.
    const char* userStatus;
    int lastFrame;
    // A view on screen in the last frame but one, showing where the flow stands; "" where
    // that depends on when the server's answer arrives (in real time, while the host clock
    // moves one refresh a frame).
    const char* shows;
    // The tick at which the game restarts its script machine (0: it does not).
    int restartAt = 0;
};

std::ostream& operator<<(std::ostream& os, const ExitCase& c) {
    return os << c.name << " at frame " << c.lastFrame << (c.restartAt > 0 ? " after a restart" : "");
}

const ExitCase kCases[] = {
    {"starting", codeLogin, "0", 2, "QLLoginView"},
    {"the card shown", codeLogin, "0", 29, "QLLoginView"},
    {"the agreement ticked", codeLogin, "0", 30, "QLLoginView"},
    {"the number typed", codeLogin, "0", 31, "QLLoginView"},
    {"the countdown started", codeLogin, "0", 32, "QLCodeButton"},
    {"the countdown running", codeLogin, "0", 33, "QLCodeButton"},
    {"the code typed", codeLogin, "0", 34, "QLCodeButton"},
    {"the login in flight", codeLogin, "0", 36, "QLCodeButton"},
    {"the login answered", codeLogin, "0", 40, ""},
    {"the banner dropping in", codeLogin, "0", 60, ""},
    {"the banner shown", codeLogin, "0", 120, "QLBannerView"},
    {"the banner gone", codeLogin, "0", 400, ""},
    {"the HUD telling", refusedCode, "0", 40, "QLProgressHUD"},
    {"the HUD going", refusedCode, "0", 150, "QLProgressHUD"},
    {"the cancellation dialog", codeLogin, "10", 150, "QLDialogBox"},
    {"a page loading", agreementPage, "0", 32, "QLUserProtocolView"},
    {"a page shown", agreementPage, "0", 90, "QLUserProtocolView"},
    {"the countdown running", codeLogin, "0", 34, "QLCodeButton", 33},
    {"the login in flight", codeLogin, "0", 37, "QLCodeButton", 35},
    {"the banner shown", codeLogin, "0", 120, "QLBannerView", 100},
};

class SdkExitRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.isReady()); }

    // Each case plays its own copy of the game.
    static std::string nameOf(const ExitCase& c) { return "game-" + std::to_string(&c - kCases); }

    // The view tree of the last frame but one, where the run's state at its end shows.
    std::string lastDump(const std::string& name) const { return game.scratch() + "/" + name + "-last.json"; }

    PlayerRun play(const ExitCase& c, const std::string& name) {
        const std::string dump = SdkLoginGame::ui(c.lastFrame - 1, "dump", "", SdkLoginGame::file(lastDump(name)));
        return game.play(c.events() + dump, c.lastFrame, name, c.restartAt);
    }

    // Plays the cases side by side and checks how each run ended.
    void checkRuns(const std::vector<const ExitCase*>& cases) {
        std::vector<std::future<PlayerRun>> runs;
        for (const ExitCase* c : cases) {
            runs.push_back(std::async(std::launch::async, [this, c] { return play(*c, nameOf(*c)); }));
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            const ExitCase& c = *cases[i];
            const PlayerRun result = runs[i].get();
            EXPECT_EQ(result.status, 0) << c << "\n" << result.err;
            EXPECT_EQ(result.err.find("AddressSanitizer"), std::string::npos) << c << "\n" << result.err;
            EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << c << "\n" << result.err;
            if (c.restartAt > 0) EXPECT_NE(result.out.find("JS: restarting"), std::string::npos) << c;
            if (*c.shows != '\0') {
                const std::string tree = kite::player::testing::slurp(lastDump(nameOf(c)));
                EXPECT_NE(tree.find(std::string("\"") + c.shows + "\""), std::string::npos)
                    << c << " shows no " << c.shows;
            }
        }
    }

    static constexpr size_t kRunsAtOnce = 4;
    SdkLoginGame game;
};

TEST_F(SdkExitRunTest, EndsCleanlyAtEveryPointOfTheFlows) {
    const std::string answer = std::string("{\"ret\":0,\"msg\":\"ok\",\"token\":\"server-issued\",\"userID\":\"u1\",") +
                               "\"wrenID\":\"w1\",\"id\":\"r1\",\"accountType\":1,\"user_status\":@STATUS@,"
                               "\"phoneNumber\":\"" + kPhone + "\",\"idCardAuth\":1}";
    // Runs in groups, each case against the answer its group scripted.
    for (const char* status : {"0", "10"}) {
        game.fixture().control("/sdk-script?path=" + FixtureServer::encode("/login/100") + "&status=200&body=" +
                               FixtureServer::encode(SdkLoginGame::replaced(answer, "@STATUS@", status)) +
                               "&type=application/json");
        std::vector<const ExitCase*> group;
        for (const ExitCase& c : kCases) {
            if (std::string(c.userStatus) == status) group.push_back(&c);
        }
        for (size_t first = 0; first < group.size(); first += kRunsAtOnce) {
            checkRuns(std::vector<const ExitCase*>(group.begin() + first,
                                                   group.begin() + std::min(group.size(), first + kRunsAtOnce)));
        }
    }
}

}  // namespace
