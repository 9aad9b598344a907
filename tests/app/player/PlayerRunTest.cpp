/*
 * Plays small games in the built player and judges each run from outside, by its exit status, by
 * the lines on its two output streams and by the files it leaves behind. The games' scripts report
 * through lines that start with "JS: ", which the text helpers split, count, put in order or turn
 * into numbers. The picture and sound helpers read screenshots and wave files back and return
 * empty or zero results for files they cannot open or recognise. The tests share no variables:
 * each builds its own command line, and the files it writes go into a scratch folder or carry the
 * process id in their names. Input files have to be complete before a run starts, and output is
 * read after it has ended.
 */
#include <gtest/gtest.h>

#include "tests/app/player/support/PlayerProcess.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Both strings are pieces of a shell command, so callers put single quotes around paths. The
// prefix stands before the player's own command and has to bring its own separator, as in "cd
// '/some/folder' && " or "XDG_DATA_HOME='/some/folder' ".
PlayerRun run(const std::string& arguments, const std::string& prefix = "") {
    return kite::player::testing::runPlayer(arguments, prefix);
}

// A newline at the very end adds no empty last entry, but blank lines in between are kept:
// "a\n\nb\n" gives "a", "" and "b", and empty text gives an empty list.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// The lines of the wanted list appear in this order (others may come between).
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& wanted) {
    const std::vector<std::string> all = lines(text);
    // One pass is enough, since taking the earliest match for an entry never spoils a later one.
    // An output line uses up one entry at most, so a line wanted twice must be printed twice.
    // Lines are compared whole, never by a part.
    size_t next = 0;
    for (const std::string& line : all) {
        // The bounds test comes first because next equals wanted.size() once everything has been
        // found, while the loop still goes through the remaining output.
        if (next < wanted.size() && line == wanted[next]) ++next;
    }
    if (next == wanted.size()) return ::testing::AssertionSuccess();
    // The entry named here is the first one not found after those before it. It may still be in
    // the output, only too early.
    return ::testing::AssertionFailure() << "missing, in order: \"" << wanted[next] << "\"\n--- output:\n" << text;
}

// Compares whole lines, so counting "JS: tick 1" does not take in "JS: tick 10".
size_t count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (const std::string& each : lines(text)) n += each == line ? 1 : 0;
    return n;
}

// The times come back in the order they were printed. regex_match has to cover the whole line, so
// a plain "JS: tick 1" without a time is passed over and adds no entry.
std::vector<double> tickMilliseconds(const std::string& text) {
    std::vector<double> milliseconds;
    // The class also takes an exponent, as in 1.5e+3, because a script may print large or small
    // numbers that way. The minus sign is last in the class so that it stands for itself and not
    // for a range.
    const std::regex tick("JS: tick [0-9]+ ([0-9.e+-]+)");
    for (const std::string& line : lines(text)) {
        std::smatch match;
        if (std::regex_match(line, match, tick)) milliseconds.push_back(std::stod(match[1]));
    }
    return milliseconds;
}

// The first channel of a WAV file the wave writer made (16-bit PCM or 32-bit float, maybe
// in an extensible header), as samples of -1 to 1; empty when it cannot be read.
struct Sound {
    // Stays 0 until a format chunk has been read, which is how a caller tells an unreadable file
    // from a silent one.
    uint32_t rate = 0;
    std::vector<double> samples;
};

Sound readWave(const std::string& path) {
    const std::string bytes = kite::player::testing::slurp(path);
    Sound sound;
    // WAV numbers are little-endian: the bytes 34 12 give 0x1234. The inner cast to uint8_t
    // matters where char is signed, since a byte of 0xFF would otherwise widen to 0xFFFFFFFF and
    // spoil the upper bits. Neither reader checks bounds, so the code below compares the offset
    // with the size first.
    const auto u16 = [&bytes](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    const auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return sound;
    uint32_t format = 0, channels = 0, bits = 0;
    // Walks the chunks after the 12-byte file header. Each starts with a four-letter name and a
    // 32-bit size, so fewer than 8 remaining bytes cannot hold another one.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            format = u16(body);
            channels = u16(body + 2);
            sound.rate = u32(body + 4);
            bits = u16(body + 14);
            if (format == 0xFFFE && body + 26 <= bytes.size()) format = u16(body + 24);
        } else if (id == "data" && channels != 0) {
            // A frame holds one sample for each channel: two channels of 16 bits make 4 bytes. The
            // loop steps by whole frames but decodes just the start of each, which is the first
            // channel. This needs the format chunk to come before the data, hence the test for
            // channels above.
            const size_t frameBytes = channels * bits / 8;
            // The size in the chunk header may be larger than what the file really holds, so the
            // end is clamped to the bytes that were read.
            const size_t end = std::min(bytes.size(), body + size);
            for (size_t frame = body; frame + frameBytes <= end; frame += frameBytes) {
                if (format == 1 && bits == 16) {
                    // The cast restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF
                    // becomes just under 1.
                    sound.samples.push_back(int16_t(u16(frame)) / 32768.0);
                } else if (format == 3 && bits == 32) {
                    const uint32_t word = u32(frame);
                    float value;
                    // Copying the bits gives the float they encode. A numeric conversion would
                    // change the value, and reading through a cast pointer is undefined behaviour.
                    std::memcpy(&value, &word, sizeof(value));
                    sound.samples.push_back(value);
                }
            }
            break;
        }
        // Chunks are padded to an even length and the size does not count the padding byte. A
        // chunk of 5 bytes with its body at 20 is followed by one at 26.
        at = body + size + (size & 1);
    }
    return sound;
}

// The loudest frequency between from and to Hz, in steps of 0.5 Hz (Goertzel).
double dominantFrequency(const std::vector<double>& samples, uint32_t rate, double from, double to) {
    // Starting below zero lets the first candidate win even for silence, where every power is 0;
    // the result is then the lower limit. Equal powers keep the lower frequency.
    double best = 0, bestPower = -1;
    // 0.5 is exact in binary, so the repeated addition does not drift and the upper limit is tried
    // too: 300 to 600 takes 601 passes over the samples.
    for (double frequency = from; frequency <= to; frequency += 0.5) {
        const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
        double previous = 0, beforePrevious = 0;
        for (double sample : samples) {
            // The recurrence acts as a resonator tuned to the candidate: a matching tone builds up
            // in the two remembered values, while others largely cancel out. Both start from 0
            // again for each frequency.
            const double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        // Squared strength at this frequency, whatever the phase of the tone. It grows with the
        // number of samples, which does no harm because all candidates see the same ones.
        const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

// How many different RGBA colours a PNG holds (0 when it cannot be read).
size_t distinctColours(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    // Chosen after the header has been read and before the pixels are, so that libpng converts
    // whatever the file stores to four 8-bit channels. A pixel then fills exactly one uint32_t of
    // the buffer.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    // unique drops only equal neighbours, so equal colours have to be brought together first. The
    // byte order inside a pixel does not matter, as only equality counts.
    std::sort(pixels.begin(), pixels.end());
    return size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

// Reads the header and not the pixels. On failure width and height keep what the caller put there,
// so callers start them at 0.
bool pngSize(const std::string& path, png_uint_32& width, png_uint_32& height) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // A libpng error jumps back to this line with a non-zero value, skips the block and goes on to
    // the same clean-up as a good read. ok is set after the last call that can jump, so its value
    // is still well defined then.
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
    // The script is given the size in points; the scale of 3 does not multiply it.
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
    // Slot 0 is free again after the touchend, so the next touch gets 0 although slot 1 is still
    // held. The cancel then lists 1 before 0, so the order in the brackets is not the order of the
    // slots.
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
    // Slots 0 to 7 are all taken by the first eight touches. inOrder accepts extra lines, so the
    // absence of a start with three touches needs its own check. The last start above uses slots 0
    // and 1, which shows that nothing stayed occupied.
    EXPECT_EQ(result.out.find("touchstart 3"), std::string::npos);
}

TEST(PlayerRunTest, LifeCycleReachesNativeListenersScriptAndServicesInOrder) {
    const PlayerRun result =
        run("'" + fixture("lifecycle") + "' --frames 20 --fps 0 --events '" + fixture("events/lifecycle.jsonl") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string service = "LifecycleLogService: ";
    // On pause and on resume the service hears the event first, then the script, and the
    // application callback comes last. Going to the background adds its two callbacks between one
    // resign and the next resume.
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
    // The ordered check would let a repeated orientation line pass, so the count pins it to one.
    EXPECT_EQ(count(result.out, "JS: orientation 1"), 1u);
    // Frames 1 and 2 are inactive and frame 6 never runs: ticks at frames 0, 3, 4 and 5.
    EXPECT_EQ(tickMilliseconds(result.out).size(), 4u) << result.out;
}

TEST(PlayerRunTest, RestartingTheMachineRunsBothStartScriptsAgain) {
    const PlayerRun result = run("'" + fixture("restart") + "' --frames 6 --fps 0");
    ASSERT_EQ(result.status, 0) << result.err;
    // The fixture prints this line when the function it needs is undefined. Stopping here gives
    // the real cause instead of a puzzling failure in the order below.
    ASSERT_EQ(count(result.out, "JS: main: no __restartVM"), 0u) << "the global functions are not registered";
    // The tick number starts from 1 again after the second start, so the script's variables were
    // created anew and not carried over.
    EXPECT_TRUE(inOrder(result.out, {"JS: builtin: start", "JS: main: start", "JS: tick 1", "JS: tick 2",
                                     "JS: builtin: start", "JS: main: start", "JS: tick 1"}));
}

TEST(PlayerRunTest, CloseEndsThePlayerWithStatusZero) {
    const PlayerRun result = run("'" + fixture("close") + "' --frames 50 --fps 0");
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(count(result.out, "JS: main: no close"), 0u) << "the global functions are not registered";
    EXPECT_TRUE(inOrder(result.out, {"JS: main: start", "JS: tick 1", "JS: tick 2"}));
    // 50 frames were allowed, so a missing third tick means that close ended the run and not the
    // frame limit.
    EXPECT_EQ(result.out.find("JS: tick 3"), std::string::npos);
}

TEST(PlayerRunTest, ScriptSeesTheTargetPhoneAndThePreferredLanguage) {
    const PlayerRun result = run("'" + fixture("device") + "' --frames 1 --fps 0 --lang zh-Hans-CN");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(inOrder(result.out, {"JS: device: os iOS 14.0 platform 4", "JS: device: language zh-Hans-CN zh"}));
}

TEST(PlayerRunTest, TheNetworkSettingIsTheNetworkTypeScriptSees) {
    struct NetworkCase {
        std::string options;
        std::vector<std::string> lines;
    };
    // The last case starts without a network and changes it by an event during the run, so script
    // has to report both values, 0 first and then 2.
    const NetworkCase cases[] = {
        {"--network none", {"JS: device: network 0"}},
        {"--network wifi", {"JS: device: network 1"}},
        {"--network wwan", {"JS: device: network 2"}},
        {"--network none --events '" + fixture("events/network.jsonl") + "'",
         {"JS: device: network 0", "JS: device: network 2"}},
    };
    for (const NetworkCase& c : cases) {
        const PlayerRun result = run("'" + fixture("device") + "' --frames 3 --fps 0 " + c.options);
        ASSERT_EQ(result.status, 0) << c.options << "\n" << result.err;
        EXPECT_TRUE(inOrder(result.out, c.lines)) << c.options;
    }
}

// However the game folder is named, full paths go straight to it.
TEST(PlayerRunTest, FullPathsNameTheGameFolderPlainly) {
    // The expected line is compared as text, so symbolic links and dots are resolved here before
    // the paths are built.
    const std::string game = std::filesystem::canonical(fixture("device")).string();
    // First the folder to start in, then the game argument as typed there. For a game at /g/device
    // the third pair starts in /g/device/.. and names device/./../device; all four must report
    // /g/device/main.js.
    const std::pair<std::string, std::string> cases[] = {
        {game, "."}, {game, "./"}, {game + "/..", "device/./../device"}, {game, "'" + game + "/.'"}};
    for (const auto& c : cases) {
        const PlayerRun result = run(c.second + " --frames 1 --fps 0", "cd '" + c.first + "' && ");
        ASSERT_EQ(result.status, 0) << c.second << "\n" << result.err;
        EXPECT_EQ(count(result.out, "JS: device: main at " + game + "/main.js"), 1u) << c.second << "\n" << result.out;
    }
}

TEST(PlayerRunTest, ShellClassesAnswerScriptThroughTheBridge) {
    // Pointing XDG_DATA_HOME here keeps the run's records out of the user's own data folder and
    // lets the test find them.
    const std::string data = kite::testing::makeScratchFolder("kite-shell-run");
    const PlayerRun result =
        run("'" + fixture("shell") + "' --frames 1 --fps 0 --network none", "XDG_DATA_HOME='" + data + "' ");
    std::string analytics;
    // The name of the folder below "kite" is not known here, so the records of all folders found
    // there are joined.
    for (const auto& folder : std::filesystem::directory_iterator(data + "/kite")) {
        analytics += kite::player::testing::slurp(folder.path().string() + "/analytics.jsonl");
    }
    // Removed before the first assertion, because a failing ASSERT leaves the test at once. The
    // text needed later is already in analytics.
    std::filesystem::remove_all(data);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(analytics.find("\"appId\":\"analytics-app\""), std::string::npos) << analytics;
    EXPECT_TRUE(inOrder(result.out, {"JS: shell: inited false", "JS: shell: answer {\"code\":0}",
                                     "JS: shell: answer without data", "JS: shell: answer without data",
                                     "JS: shell: inited true channel 7", "JS: shell: md5 of a missing file \"\""}));
}

TEST(PlayerRunTest, LanguageNamesFollowTheEngineTable) {
    // The short names are the engine's own and not always the first part of the code: nl gives du
    // and nb gives no. A language outside the table, such as xx, gives en.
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
    // The picture is measured in pixels: 320x240 points at scale 2 make 640x480.
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    std::remove(path.c_str());
}

// Each tick's time is a whole number of refreshes, as one division (k * 1000 / rate), so
// that runs compare equal to the last bit.
TEST(PlayerRunTest, VirtualTimeMovesOneRefreshPerFrameWhateverTheMachine) {
    struct ClockCase {
        const char* game;
        const char* options;
        // Refreshes in a second of virtual time. The first case shows that --fps 0 still counts
        // time at 60.
        int refreshRate;
        // The half-rate game ticks on every second refresh, which is why it needs 8 frames for the
        // 4 ticks expected of each case.
        int refreshesPerTick;
    };
    const ClockCase cases[] = {
        {"lifecycle", "--frames 4 --fps 0", 60, 1},
        {"lifecycle", "--frames 4 --fps 10", 10, 1},
        {"lifecycle", "--frames 4 --fps 30", 30, 1},
        {"half-rate", "--frames 8 --fps 60", 60, 2},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " " + c.options);
        const PlayerRun result =
            run("'" + fixture(c.game) + "' " + c.options + " --virtual-time --epoch 1700000000");
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<double> ticks = tickMilliseconds(result.out);
        ASSERT_EQ(ticks.size(), 4u) << result.out;
        // Which refresh the first tick falls on is left open, so its number is worked back from
        // the time: 16.67 ms at 60 per second gives 1.
        const double first = std::round(ticks[0] * c.refreshRate / 1000.0);
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Compared exactly, so the multiplication must come before the single division. With
            // first = 1 at 60 per second, i = 2 gives 3 * 1000 / 60 = 50. Adding up 1000 / 60 for
            // each frame could differ in the last bits.
            EXPECT_EQ(ticks[i], (first + double(i * c.refreshesPerTick)) * 1000.0 / c.refreshRate) << i;
        }
    }
}

TEST(PlayerRunTest, ScriptDatesFollowTheVirtualClock) {
    const std::string events = kite::testing::temporaryRoot() + "/kite-player-clock-" + std::to_string(getpid()) + ".jsonl";
    {
        // The inner block closes the file, and so flushes it, before the player is started to read
        // it.
        std::ofstream file(events);
        file << "{\"frame\": 2, \"type\": \"advance\", \"seconds\": 3600}\n";
    }
    const PlayerRun result =
        run("'" + fixture("clock") + "' --frames 3 --fps 0 --virtual-time --epoch 1700000000 --events '" + events + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    // Script sees whole milliseconds, so one refresh of 16.67 ms shows as 16 and two as 33. Frames
    // count from 0, so the advance at frame 2 shows in the third date: 1700000000000 + 33 + 3600 *
    // 1000 = 1700003600033.
    EXPECT_TRUE(inOrder(result.out, {"JS: date 1 1700000000000 2023-11-14T22:13:20.000Z",
                                     "JS: date 2 1700000000016 2023-11-14T22:13:20.016Z",
                                     "JS: date 3 1700003600033 2023-11-14T23:13:20.033Z"}));
    std::remove(events.c_str());
}

TEST(PlayerRunTest, UiEventsDumpTheTreeSnapshotTheScreenAndStopAtAMissingView) {
    const std::string base = kite::testing::temporaryRoot() + "/kite-player-ui-" + std::to_string(getpid());
    const std::string events = base + ".jsonl";
    {
        std::ofstream file(events);
        // The dump and the snapshot at frame 1 must succeed. The tap at frame 2 names a view that
        // is not there, and the dump at frame 3 exists only to show whether the run went on after
        // that.
        file << "{\"frame\": 1, \"type\": \"ui\", \"action\": \"dump\", \"file\": \"" << base << ".json\"}\n"
             << "{\"frame\": 1, \"type\": \"ui\", \"action\": \"snapshot\", \"file\": \"" << base << ".png\"}\n"
             << "{\"frame\": 1, \"type\": \"advance\", \"seconds\": 5}\n"
             << "{\"frame\": 2, \"type\": \"ui\", \"action\": \"tap\", \"target\": \"QLDialogBox UIButton#101\"}\n"
             << "{\"frame\": 3, \"type\": \"ui\", \"action\": \"dump\", \"file\": \"" << base << "-late.json\"}\n";
    }
    const PlayerRun result = run("'" + fixture("lifecycle") + "' --frames 10 --fps 0 --screen 320x240@2 --virtual-time --events '" + events + "'");
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("ui: no view matches QLDialogBox UIButton#101 at frame 2"), std::string::npos) << result.err;
    std::ifstream dump(base + ".json");
    // The extra parentheses around the first argument keep this line from being read as the
    // declaration of a function.
    const std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match at the very start alone, so this tests a prefix without
    // searching the rest of the text.
    EXPECT_EQ(json.rfind("{\"windows\":[{\"class\":\"UIWindow\",\"kind\":\"UIWindow\",", 0), 0u) << json;
    EXPECT_NE(json.find("\"class\":\"KiteEAGLView\""), std::string::npos) << json;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    EXPECT_TRUE(pngSize(base + ".png", width, height));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    // The run ended at the missing view.
    EXPECT_FALSE(std::ifstream(base + "-late.json").good());
    for (const char* suffix : {".jsonl", ".json", ".png"}) std::remove((base + suffix).c_str());
}

// The sample's starter adapter, copied into a game of its own as the README says: timers
// and animation frames run on the frames' clock before the game's gameTick, and storage
// and the pixel ratio come from the runtime's own objects.
TEST(PlayerRunTest, TheStarterAdapterDrivesTimersFromTheFrames) {
    const std::string game = kite::testing::makeScratchFolder("kite-adapter-game");
    ASSERT_FALSE(game.empty());
    std::filesystem::create_directories(game + "/jsb-adapter");
    std::filesystem::copy_file(kite::player::testing::env("KITE_SOURCE_DIR") + "/games/sample/jsb-adapter/jsb-builtin.js",
                               game + "/jsb-adapter/jsb-builtin.js");
    // The stream is a temporary, so the script is written and closed at the end of this statement,
    // well before the run.
    std::ofstream(game + "/main.js") << R"JS(
var intervalRuns = 0;
setTimeout(function (word) { log('timeout after 50 ms: ' + word); }, 50, 'late');
setTimeout(function () { log('timeout after 0 ms'); }, 0);
var cancelled = setTimeout(function () { log('a cleared timeout ran'); }, 0);
clearTimeout(cancelled);
var interval = setInterval(function () { intervalRuns += 1; if (intervalRuns === 3) clearInterval(interval); }, 0);
requestAnimationFrame(function (time) { log('animation frame at a ' + typeof time); });
log("storage is the runtime's: " + (window.localStorage === sys.localStorage) + ', pixel ratio ' + devicePixelRatio);
var ticks = 0;
window.gameTick = function () {
    ticks += 1;
    if (ticks === 1) log('first game tick');
    if (ticks === 10) { log('interval ran ' + intervalRuns + ' times'); close(); }
};
)JS";
    // At 60 frames a second the 50 ms timeout is due after three refreshes, well before the tenth
    // tick closes the game. The 30 frames are only an upper limit. The interval clears itself in
    // its third run, so a clear that had no effect would show as a count above 3.
    const PlayerRun result = run("'" + game + "' --frames 30 --fps 60 --virtual-time");
    std::filesystem::remove_all(game);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(inOrder(result.out, {"JS: storage is the runtime's: true, pixel ratio 2", "JS: timeout after 0 ms",
                                     "JS: animation frame at a number", "JS: first game tick",
                                     "JS: timeout after 50 ms: late", "JS: interval ran 3 times"}));
    EXPECT_EQ(result.out.find("a cleared timeout ran"), std::string::npos) << result.out;
}

// The files a game may leave out (host.json, project.json) are not missed aloud: a run of
// a game that has neither says nothing about them.
TEST(PlayerRunTest, AGameWithoutItsOptionalFilesIsNotToldSo) {
    const PlayerRun result = run("'" + fixture("broken/cyclic-modules") + "' --frames 1 --fps 0");
    ASSERT_EQ(result.status, 0) << result.err;
    // The two streams are joined so that a message about either file is found wherever it was
    // printed.
    const std::string output = result.out + result.err;
    EXPECT_EQ(output.find("host.json"), std::string::npos) << output;
    EXPECT_EQ(output.find("project.json"), std::string::npos) << output;
    EXPECT_EQ(count(output, "()"), 0u) << output;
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
        // EXPECT and not ASSERT, so that one wrong message does not hide the cases after it.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST(PlayerRunTest, PlaysTheSampleGameInAnXWindow) {
    // system returns non-zero when the shell cannot find xvfb-run; the test is then skipped, not
    // failed.
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string path = kite::testing::temporaryRoot() + "/kite-player-window-" + std::to_string(getpid()) + ".png";
    // No game folder is named, so the player falls back to its sample game. The -a option makes
    // xvfb-run look for a free display number, so runs side by side do not collide.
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
    // An empty picture has a single colour, so two prove that something was drawn over the
    // background.
    EXPECT_GE(distinctColours(path), 2u) << "the sample game's background and its balls";
    std::remove(path.c_str());
}

// One play of the audio fixture into the wave writer: the finish callback's line once, and
// the milliseconds it took (-1 when the run failed).
double playToneIntoWave(const std::string& wave) {
    const PlayerRun result = run("'" + fixture("audio") + "' --frames 80 --fps 60 --audio 'wave:" + wave + "'");
    // EXPECT is needed in this function: ASSERT returns without a value and does not compile where
    // a double is returned.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(count(result.out, "I/AudioEngine-inl (346): OpenAL was initialized successfully!"), 1u) << result.out;
    EXPECT_EQ(count(result.out, "JS: play 0"), 1u) << result.out;
    EXPECT_EQ(count(result.out, "JS: finish 0 sounds/tone.wav"), 1u) << result.out;
    std::smatch after;
    // Also reached when the run succeeded but the line is missing. The caller's lower limit then
    // fails on the -1.
    if (!std::regex_search(result.out, after, std::regex("JS: finished after ([0-9]+) ms"))) return -1;
    return std::stod(after[1]);
}

TEST(PlayerRunTest, PlaysASoundIntoTheWaveWriter) {
    const std::string dir = kite::testing::makeScratchFolder("kite-player-audio");
    const std::string wave = dir + "/out.wav";
    // The finish callback comes once, and never before the 0.5 s sound has played. How
    // soon after its end it comes depends on the machine's load, so no upper bound here.
    const double elapsed = playToneIntoWave(wave);
    // Allows one frame of 16.7 ms, so the limit is about 483 ms: script measures from frame to
    // frame and may see slightly less than the full half second.
    EXPECT_GE(elapsed, 500 - 1000.0 / 60);

    const Sound sound = readWave(wave);
    ASSERT_GT(sound.rate, 0u) << "no wave file at " << wave;
    double peak = 0;
    for (double sample : sound.samples) peak = std::max(peak, std::fabs(sample));
    // Rules out silence. It also guarantees that at least one sample passes the threshold below,
    // so first and last are really set.
    ASSERT_GT(peak, 0.05);
    size_t first = sound.samples.size(), last = 0;
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        // A quarter of the peak separates the tone from the quiet before and after it. Samples
        // near the zero crossings fall below it as well, which does not matter because just the
        // outermost loud ones are kept.
        if (std::fabs(sound.samples[i]) < peak / 4) continue;
        first = std::min(first, i);
        last = i;
    }
    EXPECT_NEAR(double(last - first) / sound.rate, 0.50, 0.06);
    const std::vector<double> heard(sound.samples.begin() + long(first), sound.samples.begin() + long(last));
    // The range leaves out the tone's octaves at 220 and 880 Hz, and the silence has been cut
    // away, so the search sees the tone alone.
    EXPECT_NEAR(dominantFrequency(heard, sound.rate, 300, 600), 440, 5);
    std::remove(wave.c_str());
    // rmdir removes an empty folder only, so the wave file has to go first.
    rmdir(dir.c_str());
}

TEST(PlayerRunTest, AudioInterruptionsMoveTheContextAroundActivation) {
    const PlayerRun result = run("'" + fixture("audio") + "' --frames 8 --fps 0 --audio null --events '" +
                                 fixture("events/audio-interruption.jsonl") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string d = "D/AudioEngine-inl ";
    // The interruption begins while the application is still active, so the context is let go
    // later, when it resigns. It ends while the application is not yet active, so the context
    // returns only once it becomes active again.
    EXPECT_TRUE(inOrder(result.out, {
        d + "(138): AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive, pauseOnResignActive = true",
        d + "(160): UIApplicationWillResignActiveNotification",
        d + "(164): UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)",
        d + "(153): AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive, resumeOnBecomingActive = true",
        d + "(170): UIApplicationDidBecomeActiveNotification",
        d + "(174): UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)",
    }));
}

}  // namespace
