// A phone-number login played through the built player against the SDK servers' fixture:
// the game's script asks for a login, the event file drives the SDK's login card on the host
// clock, and the view trees and screens the player writes are read back.
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Value.h"
#include "tests/app/player/support/PlayerProcess.h"
#include "tests/app/player/support/SdkLoginGame.h"
#include "tests/publisher-sdk/support/FixtureServer.h"

namespace {

using kite::player::testing::PlayerRun;
using kite::player::testing::slurp;
using kite::testing::FixtureServer;

// The same number is typed into the card, returned in the scripted answer, and expected in the
// code request and the banner, so the four uses cannot drift apart.
constexpr const char* kPhone = "13800138000";
// Where the view dumps that may catch the welcome banner are taken, 1/4 s apart: the
// fixture's answer arrives in real time while the host clock moves one refresh a frame.
constexpr int kFirstBannerFrame = 50;
constexpr int kBannerFrameStep = 15;
// The dumps fall on frames 50, 65 and so on up to 50 + 19 * 15 = 335, a span of 4.75 s on the host
// clock.
constexpr int kBannerDumps = 20;

// The first view of the tree for which the test holds, depth first.
const rapidjson::Value* findView(const rapidjson::Value& view,
                                 const std::function<bool(const rapidjson::Value&)>& test) {
    // A view is tested before its subviews, so an outer match wins over one nested in it. The
    // pointer returned points into the caller's document and is valid only while that document
    // lives.
    if (test(view)) return &view;
    if (!view.HasMember("subviews")) return nullptr;
    for (const rapidjson::Value& subview : view["subviews"].GetArray()) {
        if (const rapidjson::Value* found = findView(subview, test)) return found;
    }
    return nullptr;
}

// Text that does not parse leaves the document null, which gives nullptr here just as a tree
// without a match does. A check that something is absent therefore needs a second check that the
// same dump holds something.
const rapidjson::Value* findInTree(const rapidjson::Document& tree,
                                   const std::function<bool(const rapidjson::Value&)>& test) {
    if (!tree.IsObject() || !tree.HasMember("windows")) return nullptr;
    for (const rapidjson::Value& window : tree["windows"].GetArray()) {
        if (const rapidjson::Value* found = findView(window, test)) return found;
    }
    return nullptr;
}

// The function keeps the pointer and not a copy of the name, so the name must outlive it; the
// callers pass literals. Each view tested must have a "class" string.
std::function<bool(const rapidjson::Value&)> ofClass(const char* name) {
    return [name](const rapidjson::Value& view) { return std::string(view["class"].GetString()) == name; };
}

// A view that was not found and a member that is missing both read as an empty string, so a lookup
// can be passed straight in and the comparison fails with a message instead of a null access.
std::string textMember(const rapidjson::Value* view, const char* member) {
    return view != nullptr && view->HasMember(member) ? (*view)[member].GetString() : "";
}

class LoginRunTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, so nothing is played without the fixture server
    // and the scratch folder.
    void SetUp() override {
        ASSERT_TRUE(game.isReady());
        scratch = game.scratch();
        artefacts = KITE_LOGIN_RUN_ARTEFACTS;
        // Pictures of an earlier run are removed first; otherwise an old login-card.png could
        // satisfy the size check at the end of the test.
        std::filesystem::remove_all(artefacts);
        std::filesystem::create_directories(artefacts);
    }

    std::string dumpPath(const std::string& name) const { return scratch + "/" + name + ".json"; }
    std::string artefact(const std::string& name) const { return artefacts + "/" + name + ".png"; }

    // Builds the event file one line per event, in rising frame order. The card is filled in on
    // frames 29 to 35, one step after the other, and the banner dumps begin at frame 50, after the
    // login button was tapped.
    std::string events() const {
        using Game = kite::player::testing::SdkLoginGame;
        std::string lines;
        lines += Game::ui(29, "dump", "", Game::file(dumpPath("shown")));
        lines += Game::ui(30, "tap", "QLLoginView QLProtocolView UIButton");
        lines += Game::ui(31, "type", "QLLoginView UITextField[placeholder=\"请输入手机号\"]", Game::text(kPhone));
        lines += Game::ui(32, "tap", "QLLoginView QLCodeButton");
        lines += Game::ui(32, "dump", "", Game::file(dumpPath("code-at-once")));
        // The host clock jumps 20 s between the two dumps of the code button, so its countdown
        // goes from 60s to 40s without the test waiting for it.
        lines += "{\"frame\": 33, \"type\": \"advance\", \"seconds\": 20}\n";
        lines += Game::ui(33, "dump", "", Game::file(dumpPath("code-later")));
        lines += Game::ui(34, "type", "QLLoginView UITextField[placeholder=\"请输入验证码\"]", Game::text("123456"));
        lines += Game::ui(34, "snapshot", "", Game::file(artefact("login-card")));
        lines += Game::ui(35, "tap", "QLLoginView UIButton[title=\"登录\"]");
        // The view dump and the picture of one frame share an index, so the test can find the
        // settled banner in the JSON and then keep the picture that belongs to it.
        for (int i = 0; i < kBannerDumps; ++i) {
            const int frame = kFirstBannerFrame + i * kBannerFrameStep;
            lines += Game::ui(frame, "dump", "", Game::file(dumpPath("banner-" + std::to_string(i))));
            lines += Game::ui(frame, "snapshot", "", Game::file(scratch + "/banner-" + std::to_string(i) + ".png"));
        }
        return lines;
    }

    // Runs for 50 + 20 * 15 + 10 = 360 frames, so the last dump at frame 335 is still within the
    // run.
    PlayerRun play() { return game.play(events(), kFirstBannerFrame + kBannerDumps * kBannerFrameStep + 10); }

    // The SDK server's requests of a path, oldest first.
    std::vector<kite::ValueMap> requestsOf(const std::string& path) const {
        std::vector<kite::ValueMap> found;
        const kite::Value recorded = game.fixture().controlJson("/sdk-requests");
        // A reply that is not a list counts as no requests, which the callers' size assertions
        // then report along with the player's output.
        if (recorded.getType() != kite::Value::Type::VECTOR) return found;
        for (const kite::Value& request : recorded.getVector()) {
            if (request.getMap().at("path").toString() == path) found.push_back(request.getMap().at("params").getMap());
        }
        return found;
    }

    kite::player::testing::SdkLoginGame game;
    std::string scratch;
    std::string artefacts;
};

TEST_F(LoginRunTest, APhoneNumberLoginFromTheCardToTheGame) {
    // The server knows the number it logged in.
    const std::string answer = std::string("{\"ret\":0,\"msg\":\"ok\",\"token\":\"server-issued\",\"userID\":\"u1\",") +
                               "\"wrenID\":\"w1\",\"id\":\"r1\",\"accountType\":1,\"user_status\":0,\"phoneNumber\":\"" +
                               kPhone + "\",\"idCardAuth\":1}";
    // The answer has to be in place before the player starts, as the login is sent during the run.
    // Both values are encoded because the JSON and the path travel inside a query string.
    game.fixture().control("/sdk-script?path=" + FixtureServer::encode("/login/100") + "&status=200&body=" +
                     FixtureServer::encode(answer) + "&type=application/json");
    const PlayerRun result = play();
    // Everything below reads what the run wrote, so a failed run ends the test here.
    ASSERT_EQ(result.status, 0) << result.out << result.err;

    // No token and no carrier number: the card, not the carrier's page.
    rapidjson::Document shown;
    shown.Parse(slurp(dumpPath("shown")).c_str());
    EXPECT_NE(findInTree(shown, ofClass("QLLoginView")), nullptr);
    // This would also hold for an unreadable dump; the check above, on the same tree, rules that
    // out.
    EXPECT_EQ(findInTree(shown, ofClass("QLCarrierAuthPage")), nullptr);

    rapidjson::Document atOnce;
    atOnce.Parse(slurp(dumpPath("code-at-once")).c_str());
    EXPECT_EQ(textMember(findInTree(atOnce, ofClass("QLCodeButton")), "title"), "60s");
    rapidjson::Document later;
    later.Parse(slurp(dumpPath("code-later")).c_str());
    EXPECT_EQ(textMember(findInTree(later, ofClass("QLCodeButton")), "title"), "40s");

    const std::vector<kite::ValueMap> codes = requestsOf("/sendSMS/100");
    // Exactly one request is expected from the one tap, and the assertion also guards the index
    // below.
    ASSERT_EQ(codes.size(), 1u) << result.out;
    EXPECT_EQ(codes[0].at("action").toString(), "login");
    EXPECT_EQ(codes[0].at("phoneNumber").toString(), kPhone);
    const std::vector<kite::ValueMap> logins = requestsOf("/login/100");
    ASSERT_EQ(logins.size(), 1u) << result.out;
    EXPECT_EQ(logins[0].at("type").toString(), "1");
    EXPECT_EQ(logins[0].at("phoneType").toString(), "3");
    EXPECT_EQ(logins[0].at("code").toString(), "123456");

    // The banner drops in and stays three seconds: one of the dumps finds it settled.
    int settled = -1;
    // Stops at the first dump that shows the settled banner, since later ones may show it again or
    // not at all.
    for (int i = 0; i < kBannerDumps && settled < 0; ++i) {
        rapidjson::Document tree;
        tree.Parse(slurp(dumpPath("banner-" + std::to_string(i))).c_str());
        const rapidjson::Value* banner = findInTree(tree, ofClass("QLBannerView"));
        // While the banner is still moving its y differs from 10, so such a dump is passed over
        // like one without a banner.
        if (banner == nullptr || (*banner)["frame"]["y"].GetDouble() != 10.0) continue;
        const rapidjson::Value* label = findView(*banner, [](const rapidjson::Value& view) {
            return std::string(view["kind"].GetString()) == "UILabel" && view.HasMember("text");
        });
        EXPECT_EQ(textMember(label, "text"), std::string(kPhone) + ",欢迎您回来");
        settled = i;
    }
    // Without this stop, the copy below would look for a picture with the index -1.
    ASSERT_GE(settled, 0) << "no dump shows the banner settled at y 10\n" << result.out;
    std::filesystem::copy_file(scratch + "/banner-" + std::to_string(settled) + ".png", artefact("welcome-banner"),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(std::filesystem::file_size(artefact("login-card")) > 0);

    const size_t heard = result.out.find("JS: login: ");
    ASSERT_NE(heard, std::string::npos) << result.out;
    // Cuts out the rest of the line the script logged. If no newline follows, the length is larger
    // than what is left and substr stops at the end of the output.
    const std::string json = result.out.substr(heard, result.out.find('\n', heard) - heard);
    // The server answered with the number 0 while the script sees the string "0", and appId is not
    // in the answer at all: what reaches the script is not the server's body passed on unchanged.
    EXPECT_NE(json.find("\"ret\":\"0\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"appId\":\"100\""), std::string::npos) << json;
}

}  // namespace
