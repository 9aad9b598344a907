#include "tests/app/player/support/SdkLoginGame.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/publisher-sdk/support/TestCertificates.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace player {
namespace testing {

// An early return leaves `_ready` false and `_fixture` null, so isReady() must be checked before
// fixture() or play() is used.
SdkLoginGame::SdkLoginGame() {
    _scratch = kite::testing::makeScratchFolder("kite-login-run");
    if (_scratch.empty()) return;
    std::filesystem::create_directories(_scratch + "/tls");
    if (!kite::testing::TestCertificates::make(_scratch + "/tls")) return;
    _fixture = std::make_unique<kite::testing::FixtureServer>(std::vector<std::string>{
        "--des-key", "k1teDes8", "--tls-dir", _scratch + "/tls", "--app-key", kAppKey, "--uc-key",
        "0123456789abcdef0123456789abcdef"});
    _ready = _fixture->isRunning();
}

SdkLoginGame::~SdkLoginGame() {
    // The server goes first, as its certificates lie in the folder removed next.
    _fixture.reset();
    if (!_scratch.empty()) std::filesystem::remove_all(_scratch);
}

std::string SdkLoginGame::replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains `from`, as an
    // escaped quote contains a quote, is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string SdkLoginGame::ui(int frame, const std::string& action, const std::string& target,
                             const std::string& rest) {
    std::string line = "{\"frame\": " + std::to_string(frame) + ", \"type\": \"ui\", \"action\": \"" + action + "\"";
    if (!target.empty()) line += ", \"target\": \"" + replaced(target, "\"", "\\\"") + "\"";
    return line + rest + "}\n";
}

std::string SdkLoginGame::file(const std::string& path) { return ", \"file\": \"" + path + "\""; }

std::string SdkLoginGame::text(const std::string& typed) { return ", \"text\": \"" + typed + "\""; }

// The game folder with the fixture's addresses filled in.
std::string SdkLoginGame::makeGame(const std::string& name, int restartAt) {
    const std::string game = _scratch + "/" + name;
    // Without this, copying over a game left by an earlier play of the same name would throw.
    std::filesystem::remove_all(game);
    std::filesystem::copy(testing::fixture("sdk-login"), game, std::filesystem::copy_options::recursive);
    const std::string sdkUrl = "https://sdk.kite.test:" + std::to_string(_fixture->port("sdk")) + "/";
    // Read whole before the same file is truncated for writing.
    const std::string script = slurp(game + "/main.js");
    std::ofstream(game + "/main.js", std::ios::trunc)
        << replaced(replaced(replaced(script, "@SDK_URL@", sdkUrl), "@APP_KEY@", kAppKey), "@RESTART_AT@",
                    std::to_string(restartAt));
    std::ofstream(game + "/publisher-sdk.json")
        << "{\"dnsServer\": \"127.0.0.1:" << _fixture->port("resolver")
        << "\", \"dnsDesKey\": \"k1teDes8\", \"userCenterUrl\": \"https://uc.kite.test:" << _fixture->port("uc")
        << "/\", \"userCenterKey\": \"0123456789abcdef0123456789abcdef\"}";
    return game;
}

PlayerRun SdkLoginGame::play(const std::string& events, int frames, const std::string& name, int restartAt) {
    const std::string game = makeGame(name, restartAt);
    const std::string eventsFile = _scratch + "/" + name + "-events.jsonl";
    // The temporary stream closes with this statement, so the events are written out before the
    // player starts.
    std::ofstream(eventsFile) << events;
    return runPlayer("'" + game + "' --frames " + std::to_string(frames) +
                     " --fps 60 --virtual-time --network wifi --audio null --data-dir '" + _scratch + "/" + name +
                     "-data' --ca-file '" + _scratch + "/tls/ca.pem' --host sdk.kite.test=127.0.0.1 --host " +
                     "uc.kite.test=127.0.0.1 --events '" + eventsFile + "'");
}

}  // namespace testing
}  // namespace player
}  // namespace kite
