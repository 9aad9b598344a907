#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/app/player/support/PlayerProcess.h"

namespace kite {
namespace player {
namespace {

using testing::fixture;
using testing::PlayerRun;

// One run of the player on damaged input: the arguments ("@name" is the fixture of that
// name), what goes before the command (an environment), the exit status and a text the
// output must hold.
struct FailureCase {
    const char* name;
    const char* arguments;
    const char* prefix;
    int status;
    const char* message;
};

std::string withFixtures(const std::string& arguments) {
    std::istringstream words(arguments);
    std::string expanded;
    for (std::string word; words >> word;) {
        if (word[0] == '@') word = "'" + fixture(word.substr(1)) + "'";
        expanded += word + " ";
    }
    return expanded;
}

const FailureCase kCases[] = {
    // Bad input never reaches freed memory or undefined conversions.
    {"a finger listed twice in one event", "@lifecycle --frames 7 --fps 0 --events @events/duplicate-finger.jsonl", "",
     0, "JS: touchend 1 [0@11,21]"},
    {"a finger listed twice in a cancel", "@lifecycle --frames 7 --fps 0 --events @events/duplicate-finger.jsonl", "",
     0, "JS: touchcancel 1 [0@6,6]"},
    {"a frame beyond 2^53", "@lifecycle --events @events/out-of-range/frame.jsonl", "", 2, "line 2: \"frame\""},
    {"a touch id beyond 2^53", "@lifecycle --events @events/out-of-range/id.jsonl", "", 2, "line 2: a touch \"id\""},
    {"a touch far off screen", "@lifecycle --events @events/out-of-range/x.jsonl", "", 2, "line 2: touch \"x\""},
    {"a resize of a billion points", "@lifecycle --events @events/out-of-range/resize.jsonl", "", 2,
     "line 2: a resize needs"},
    {"a screen of NaN points", "@lifecycle --screen nanxnan@2", "", 2, "from 1 to 16384 points"},
    {"a screen of no pixels", "@lifecycle --screen 1x1@0.0001", "", 2, "S from 1 to 8"},
    {"a screen of too many pixels", "@lifecycle --screen 16384x100@2", "", 2, "at most 16384 pixels a side"},
    // Failures are exit statuses, with a summary of what failed.
    {"no main.js", "@broken/missing-main --frames 0 --fps 0", "", 3, "the scripts failed to start (main.js"},
    {"main.js is a folder", "@broken/main-is-folder --frames 0 --fps 0", "", 3, "the scripts failed to start"},
    {"main.js does not compile", "@broken/syntax-error --frames 0 --fps 0", "", 3, "the scripts failed to start"},
    {"main.js throws", "@broken/throws-at-start --frames 0 --fps 0", "", 3, "main failed on purpose"},
    {"main.jsc cannot be deciphered", "@broken/bad-jsc --frames 0 --fps 0", "", 3, "Can't decrypt code for"},
    {"enciphered scripts without their key", "@enciphered --frames 2 --fps 0", "", 3, "Can't decrypt code for"},
    {"enciphered scripts with their key", "@enciphered --frames 2 --fps 0 --script-key kite-fixture-key", "", 0,
     "JS: main: deciphered with the game key"},
    {"close at the top of main.js", "@close-at-start --frames 0 --fps 0", "", 0, "JS: main: closing at start"},
    {"every tick throws", "@broken/throws-in-tick --frames 3 --fps 0", "", 5, "3 uncaught script exceptions"},
    {"a resize GL has no drawable for", "@lifecycle --frames 4 --fps 0 --screen 100x100@8 --events @events/huge-resize.jsonl",
     "", 4, "no GL drawable (no drawable of 16384x16384 points"},
    {"a screenshot into a missing folder", "@lifecycle --frames 2 --fps 0 --screenshot /nonexistent/shot.png", "", 6,
     "cannot write the screenshot /nonexistent/shot.png"},
    {"a wave file into a missing folder", "@lifecycle --frames 2 --fps 0 --audio wave:/nonexistent/sound.wav", "", 6,
     "an output could not be written (cannot write the sound file /nonexistent/sound.wav)"},
    {"a screen of half points", "@lifecycle --frames 1 --fps 0 --screen 2.5x10@1", "", 2, "(whole numbers)"},
    {"a window without a display", "@lifecycle --frames 2 --fps 0 --window", "DISPLAY= ", 4,
     "--window: no X display"},
    // A preload answers whether or not there is a sound device (no driver by that name).
    {"a preload without a sound device", "@audio-preload --frames 0 --fps 0", "ALSOFT_DRIVERS=no-such-driver ", 0,
     "JS: preload false"},
    {"a preload with a sound device", "@audio-preload --frames 0 --fps 0 --audio null", "", 0, "JS: preload true"},
    // A folder where a file is expected is a failure with a message, not an abort.
    {"an events file that is a folder", "@lifecycle --events @events", "", 2, "events: it is a folder, not a file"},
    {"a project.json that is a folder", "@broken/project-is-folder --frames 2 --fps 0", "", 0,
     "project.json: it is a folder, not a file"},
    {"modules that require each other", "@broken/cyclic-modules --frames 2 --fps 0", "", 0, "JS: main: b of a"},
    // The sandbox: no write outside the writable and the temporary folders.
    {"a save to the root folder", "@broken/writes-outside --frames 2 --fps 0", "", 0, "JS: outside: false"},
    {"a save that climbs out", "@broken/writes-outside --frames 2 --fps 0", "", 0, "JS: climbing out: false"},
    {"help", "--help", "", 0, "usage: kite-player"},
    {"help names every option", "--help", "", 0, "  --timeout SECONDS"},
    {"version", "--version", "", 0, "\nV8 "},
    {"an unknown switch", "--verbose", "", 2, "unknown option --verbose"},
    {"an unknown option before a value", "--speed 2 @lifecycle", "", 2, "unknown option --speed"},
    // An endless loop in a frame: the limit stops the script where it is and says where.
    // The outer limit of a few seconds fails the case if the player itself never ends.
    {"an endless loop past --timeout", "@endless-loop --fps 0 --timeout 1", "timeout -s KILL 20 ", 7,
     "[0]spinForever@main.js:5\n[1]gameTick@main.js:9"},
};

class PlayerFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PlayerFailureTest, EndsWithItsStatusAndSaysWhy) {
    const FailureCase& c = GetParam();
    // A player that hangs fails the case instead of the whole suite's time limit.
    const PlayerRun result = testing::runPlayer(withFixtures(c.arguments), std::string(c.prefix) + "timeout 120 ");
    const std::string output = result.out + result.err;
    EXPECT_EQ(result.status, c.status) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output;
}

std::string caseName(const ::testing::TestParamInfo<FailureCase>& info) {
    std::string name;
    for (const char* at = info.param.name; *at != '\0'; ++at) name += std::isalnum(*at) ? *at : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PlayerFailureTest, ::testing::ValuesIn(kCases), caseName);

// A few bytes of JPEG declaring half a gigabyte of pixels: refused by its declared size, the
// load calls back without a texture and the game ends as it meant to, in little memory.
TEST(PlayerImageBombTest, DeclaredSizePastTheBudgetIsAFailedLoad) {
    const PlayerRun result = testing::runPlayer("'" + fixture("image-bomb") + "' --fps 0", "timeout 120 ");
    const std::string output = result.out + result.err;
    EXPECT_EQ(result.status, 0) << output;
    EXPECT_NE(output.find("image size 14893x11173"), std::string::npos) << output;
    EXPECT_NE(output.find("JS: loaded nothing"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_LT(result.peakResidentBytes, 600ull << 20);
}

}  // namespace
}  // namespace player
}  // namespace kite
