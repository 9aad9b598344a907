#pragma once

#include <memory>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/publisher-sdk/support/FixtureServer.h"

namespace kite {
namespace player {
namespace testing {

// The fixture game that starts the publisher SDK and asks for a login, in a scratch folder,
// against the SDK servers' fixture (a Node process of its own) with certificates made for
// the run; the event file drives the SDK's screens.
class SdkLoginGame {
public:
    static constexpr const char* kAppKey = "app-key-5ecret";

    SdkLoginGame();
    ~SdkLoginGame();
    SdkLoginGame(const SdkLoginGame&) = delete;
    SdkLoginGame& operator=(const SdkLoginGame&) = delete;

    // False when the scratch folder, the certificates or the fixture could not be made.
    bool isReady() const { return _ready; }
    const std::string& scratch() const { return _scratch; }
    kite::testing::FixtureServer& fixture() const { return *_fixture; }

    // One line of the event file: a "ui" action on the view the selector names, with the
    // rest of its members (such as `file(...)` or `text(...)`), at a frame.
    static std::string ui(int frame, const std::string& action, const std::string& target,
                          const std::string& rest = "");
    static std::string file(const std::string& path);
    static std::string text(const std::string& typed);
    static std::string replaced(std::string text, const std::string& from, const std::string& to);

    // Runs the player on a fresh copy of the game for the frames, with the events, on the
    // host clock of virtual time; the game restarts its script machine once at the tick
    // `restartAt` when it is above 0.
    PlayerRun play(const std::string& events, int frames, const std::string& name = "game", int restartAt = 0);

private:
    std::string makeGame(const std::string& name, int restartAt);

    std::string _scratch;
    std::unique_ptr<kite::testing::FixtureServer> _fixture;
    bool _ready = false;
};

}  // namespace testing
}  // namespace player
}  // namespace kite
