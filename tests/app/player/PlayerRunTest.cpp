#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/ScratchFolder.h"

namespace {

using kite::player::testing::fixture;
using kite::player::testing::PlayerRun;

PlayerRun run(const std::string& arguments, const std::string& prefix = "") {
    return kite::player::testing::runPlayer(arguments, prefix);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// The lines of the wanted list appear in this order (others may come between).
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& wanted) {
    const std::vector<std::string> all = lines(text);
    size_t next = 0;
    for (const std::string& line : all) {
        if (next < wanted.size() && line == wanted[next]) ++next;
    }
    if (next == wanted.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing, in order: \"" << wanted[next] << "\"\n--- output:\n" << text;
}

size_t count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (const std::string& each : lines(text)) n += each == line ? 1 : 0;
    return n;
}

std::vector<double> tickMilliseconds(const std::string& text) {
    std::vector<double> milliseconds;
    const std::regex tick("JS: tick [0-9]+ ([0-9.e+-]+)");
    for (const std::string& line : lines(text)) {
        std::smatch match;
        if (std::regex_match(line, match, tick)) milliseconds.push_back(std::stod(match[1]));
    }
    return milliseconds;
}

// How many different RGBA colours a PNG holds (0 when it cannot be read).
size_t distinctColours(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    std::sort(pixels.begin(), pixels.end());
    return size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

bool pngSize(const std::string& path, png_uint_32& width, png_uint_32& height) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

TEST(PlayerRunTest, StartsBothScriptsWithTheWindowSizeAndTicksOncePerFrame) {
    const PlayerRun result = run("'" + fixture("lifecycle") + "' --frames 3 --fps 0 --screen 375x812@3");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(inOrder(result.out, {"JS: builtin: start", "JS: main: start 375x812"}));
    const std::vector<double> ticks = tickMilliseconds(result.out);
    ASSERT_EQ(ticks.size(), 3u) << result.out;
    EXPECT_GE(ticks[0], 0.0);
    EXPECT_LT(ticks[0], ticks[1]);
    EXPECT_LT(ticks[1], ticks[2]);
}

TEST(PlayerRunTest, TouchesTakeTheLowestFreeSlot) {
    const PlayerRun result =
        run("'" + fixture("lifecycle") + "' --frames 5 --fps 0 --events '" + fixture("events/touches.jsonl") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(inOrder(result.out, {"JS: touchstart 2 [0@10,20 1@30.5,40]", "JS: touchmove 1 [1@31,41]",
                                     "JS: touchend 1 [0@11,21]", "JS: touchstart 1 [0@50,60]",
                                     "JS: touchcancel 2 [1@31,41 0@50,60]"}));
}

TEST(PlayerRunTest, ABeganEventWithoutFreeSlotsIsDroppedWhole) {
    const PlayerRun result = run("'" + fixture("lifecycle") + "' --frames 4 --fps 0 --events '" +
                           fixture("events/eleven-touches.jsonl") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(inOrder(result.out, {"JS: touchstart 8 [0@1,1 1@2,2 2@3,3 3@4,4 4@5,5 5@6,6 6@7,7 7@8,8]",
                                     "JS: touchend 8 [0@1,1 1@2,2 2@3,3 3@4,4 4@5,5 5@6,6 6@7,7 7@8,8]",
                                     "JS: touchstart 2 [0@5,5 1@6,6]"}));
    EXPECT_EQ(result.out.find("touchstart 3"), std::string::npos);
}

TEST(PlayerRunTest, LifeCycleReachesNativeListenersScriptAndServicesInOrder) {
    const PlayerRun result =
        run("'" + fixture("lifecycle") + "' --frames 20 --fps 0 --events '" + fixture("events/lifecycle.jsonl") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string service = "LifecycleLogService: ";
    EXPECT_TRUE(inOrder(result.out, {
                                        service + "application:didFinishLaunchingWithOptions:",
                                        service + "applicationDidBecomeActive:",
                                        "JS: builtin: start",
                                        service + "event_on_pause",
                                        "JS: onPause",
                                        service + "applicationWillResignActive:",
                                        service + "event_on_resume",
                                        "JS: onResume",
                                        service + "applicationDidBecomeActive:",
                                        service + "event_on_pause",
                                        "JS: onPause",
                                        service + "applicationWillResignActive:",
                                        service + "applicationDidEnterBackground:",
                                        service + "applicationWillEnterForeground:",
                                        service + "event_on_resume",
                                        "JS: onResume",
                                        service + "applicationDidBecomeActive:",
                                        "JS: orientation 1",
                                        "JS: resize 1334x750",
                                        "JS: resize 1334x750",
                                        service + "applicationWillTerminate:",
                                    }));
    EXPECT_EQ(count(result.out, "JS: orientation 1"), 1u);
    // Frames 1 and 2 are inactive and frame 6 never runs: ticks at frames 0, 3, 4 and 5.
    EXPECT_EQ(tickMilliseconds(result.out).size(), 4u) << result.out;
}

TEST(PlayerRunTest, RestartingTheMachineRunsBothStartScriptsAgain) {
    const PlayerRun result = run("'" + fixture("restart") + "' --frames 6 --fps 0");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(count(result.out, "JS: main: no __restartVM"), 0u) << "the global functions are not registered";
    EXPECT_TRUE(inOrder(result.out, {"JS: builtin: start", "JS: main: start", "JS: tick 1", "JS: tick 2",
                                     "JS: builtin: start", "JS: main: start", "JS: tick 1"}));
}

TEST(PlayerRunTest, CloseEndsThePlayerWithStatusZero) {
    const PlayerRun result = run("'" + fixture("close") + "' --frames 50 --fps 0");
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(count(result.out, "JS: main: no close"), 0u) << "the global functions are not registered";
    EXPECT_TRUE(inOrder(result.out, {"JS: main: start", "JS: tick 1", "JS: tick 2"}));
    EXPECT_EQ(result.out.find("JS: tick 3"), std::string::npos);
}

TEST(PlayerRunTest, ScriptSeesTheTargetPhoneAndThePreferredLanguage) {
    const PlayerRun result = run("'" + fixture("device") + "' --frames 1 --fps 0 --lang zh-Hans-CN");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(inOrder(result.out, {"JS: device: os iOS 14.0 platform 4", "JS: device: language zh-Hans-CN zh"}));
}

TEST(PlayerRunTest, LanguageNamesFollowTheEngineTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"nl-NL", "JS: device: language nl-NL du"}, {"nb-NO", "JS: device: language nb-NO no"},
        {"fr", "JS: device: language fr fr"},       {"xx", "JS: device: language xx en"}};
    for (const auto& c : cases) {
        const PlayerRun result = run("'" + fixture("device") + "' --frames 1 --fps 0 --lang " + c.first);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_GT(count(result.out, c.second), 0u) << c.first << "\n" << result.out;
    }
}

TEST(PlayerRunTest, WritesTheLastFrameAsAScreenshot) {
    const std::string path = kite::testing::temporaryRoot() + "/kite-player-shot-" + std::to_string(getpid()) + ".png";
    const PlayerRun result = run("'" + fixture("lifecycle") + "' --frames 2 --fps 0 --screen 320x240@2 --screenshot '" + path + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    ASSERT_TRUE(pngSize(path, width, height));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    std::remove(path.c_str());
}

TEST(PlayerRunTest, RefusesBadCommandLines) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--frames many", "--frames takes a whole number"},
        {"--screen 10", "--screen takes WxH@S"},
        {"/nonexistent/game", "no game folder at /nonexistent/game"},
        {"--events /nonexistent/events.jsonl", "cannot read /nonexistent/events.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const PlayerRun result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(PlayerRunTest, PlaysTheSampleGameInAnXWindow) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string path = kite::testing::temporaryRoot() + "/kite-player-window-" + std::to_string(getpid()) + ".png";
    const PlayerRun result = run("--window --frames 30 --screen 200x100@1 --screenshot '" + path + "'",
                           "xvfb-run -a -s '-screen 0 640x480x24' ");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("no X display"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("JS: sample: 200x100 points"), std::string::npos) << result.out;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    ASSERT_TRUE(pngSize(path, width, height));
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 100u);
    EXPECT_GE(distinctColours(path), 2u) << "the sample game's background and its squares";
    std::remove(path.c_str());
}

}  // namespace
