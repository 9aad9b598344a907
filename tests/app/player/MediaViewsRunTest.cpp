// The built player with a video below the GL view and a page inside it, the clock stepped
// per frame: the events in order and the view tree it writes.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"
#include "tests/app/player/support/Screenshot.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;

// The order is x, y, width, height, the same as in the expected frames of the cases.
std::vector<double> frameOf(const rapidjson::Value& view) {
    const rapidjson::Value& frame = view["frame"];
    return {frame["x"].GetDouble(), frame["y"].GetDouble(), frame["width"].GetDouble(), frame["height"].GetDouble()};
}

// Plays the same game on two screen scales and checks three results of each run: the logged
// events, the pixels of the screenshot and the dumped view tree.
TEST(MediaViewsRunTest, TheVideoSitsBelowTheGLViewAndThePageInsideIt) {
    struct Case {
        const char* screen;
        std::vector<double> videoFrame;
        std::vector<double> pageFrame;
    };
    // The game's rectangle is 100, 200, 640 x 360 in device pixels, and the frames are in points.
    // At scale 2 it divides evenly into 50, 100, 320 x 180. At scale 3 the page keeps the thirds,
    // 33.33, 66.67, 213.33 x 120, while the video's values are cut down to whole points: 66.67
    // becomes 66, not 67.
    const Case cases[] = {
        {"375x667@2", {50, 100, 320, 180}, {50, 100, 320, 180}},
        {"375x667@3", {33, 66, 213, 120}, {100.0f / 3.0f, 200.0f / 3.0f, 640.0f / 3.0f, 120}},
    };
    const std::string dir = kite::testing::makeScratchFolder("kite-player-views");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const std::string dump = dir + "/views.json";
        const std::string shotPath = dir + "/shot.png";
        const PlayerRun result = kite::player::testing::runPlayer(
            "'" + fixture("video") + "' --frames 2000000 --fps 0 --fixed-step --audio null --screen " + c.screen +
            " --dump-views '" + dump + "' --screenshot '" + shotPath + "'");
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string expectedOrder =
            "JS: video loadedmetadata true\nJS: video suspend true\nJS: video play true\nJS: video ended true\n";
        // Joins the video lines alone, so other output between them does not matter, but a
        // missing, repeated or reordered event makes the comparison fail.
        std::string events;
        for (size_t at = result.out.find("JS: video"); at != std::string::npos; at = result.out.find("JS: video", at + 1)) {
            events += result.out.substr(at, result.out.find('\n', at) - at + 1);
        }
        EXPECT_EQ(events, expectedOrder) << result.out;
        EXPECT_NE(result.out.find("JS: page finished www/"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("JS: page called kite://drawn"), std::string::npos) << result.out;

        // The red page over the game's frame at 100, 200, 640 x 360 device pixels, nothing of it outside.
        kite::player::testing::Screenshot shot;
        ASSERT_TRUE(kite::player::testing::readScreenshot(shotPath, &shot));
        // The rows of the screenshot count from the bottom, so a row y from the top is read at top
        // - y.
        const int top = static_cast<int>(shot.height) - 1;
        // 420, 380 is the middle of the rectangle, which spans 100 to 740 across and 200 to 560
        // down. The pixels are the same for both scales because the rectangle is given in device
        // pixels.
        const uint8_t* inside = shot.at(420, top - 380);
        EXPECT_EQ(std::vector<int>(inside, inside + 4), (std::vector<int>{255, 0, 0, 255}));
        // Each point lies 10 pixels beyond one edge: left 90, right 750, above 190, below 570.
        for (const auto& outside : std::vector<std::pair<int, int>>{{90, 380}, {750, 380}, {420, 190}, {420, 570}}) {
            const uint8_t* pixel = shot.at(outside.first, top - outside.second);
            // Only pure red is refused, so the test does not depend on what the game draws around
            // the page.
            EXPECT_FALSE(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0) << outside.first << ", " << outside.second;
        }

        rapidjson::Document tree;
        tree.Parse(kite::player::testing::slurp(dump).c_str());
        ASSERT_TRUE(tree.IsObject() && tree.HasMember("windows")) << kite::player::testing::slurp(dump);
        const rapidjson::Value& window = tree["windows"][0];
        const auto& windowViews = window["subviews"].GetArray();
        // Subviews are listed from back to front, so index 0 is the video and index 1 the GL view
        // above it. The count is asserted before either is indexed.
        ASSERT_EQ(windowViews.Size(), 2u);
        const rapidjson::Value& video = windowViews[0];
        const rapidjson::Value& glView = windowViews[1];
        EXPECT_STREQ(video["kind"].GetString(), "AVPlayerView");
        EXPECT_STREQ(glView["class"].GetString(), "KiteEAGLView");
        // The video's values are whole numbers and can be compared exactly; the page's thirds
        // cannot, and are compared as floats further down.
        EXPECT_EQ(frameOf(video), c.videoFrame);
        EXPECT_EQ(video["alpha"].GetDouble(), 0.0);
        EXPECT_FALSE(video["hidden"].GetBool());
        EXPECT_STREQ(video["gravity"].GetString(), "AVLayerVideoGravityResize");
        EXPECT_NE(std::string(video["source"].GetString()).find("clip.mp4"), std::string::npos);
        EXPECT_EQ(video["time"].GetDouble(), 0.0) << "back at the start after the end";

        const auto& glSubviews = glView["subviews"].GetArray();
        // The page is a child of the GL view and not of the window, which is what puts it above
        // the video as well.
        ASSERT_EQ(glSubviews.Size(), 1u);
        const rapidjson::Value& page = glSubviews[0];
        EXPECT_STREQ(page["kind"].GetString(), "WKWebView");
        const std::vector<double> pageFrame = frameOf(page);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(static_cast<float>(pageFrame[i]), static_cast<float>(c.pageFrame[i]));
        const std::string pageUrl = "file://" + fixture("video") + "/www/";
        EXPECT_EQ(std::string(page["url"].GetString()), pageUrl);
        EXPECT_TRUE(page.HasMember("history"));
        EXPECT_STREQ(page["alerts"].GetString(), "");
        EXPECT_STREQ(page["scripts"].GetString(), "document.title");
    }
}

}  // namespace
