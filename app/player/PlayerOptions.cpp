/*
 * Turns the player's command line into a PlayerOptions and builds the help text. The option table
 * serves both: usage() prints its rows, and parse() looks names up in it to tell an unknown option
 * from one that lacks its value. What an option does is decided in parse()'s chain of branches, so
 * a new option needs both a row and a branch, and a switch needs its branch above the
 * missing-value check. Parsing stops at the first error, and fields set by then stay set.
 */
#include "app/player/PlayerOptions.h"

#include "app/player/AudioOutput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/device/ReachabilityMonitor.h"
#include "host/urlsession/TransportSettings.h"
#include "app/player/ScreenGeometry.h"

namespace kite {
namespace player {

namespace {

// Takes a decimal number from 0 to 100000000, which fits an int. strtol stops at the first
// character it cannot use, so "12x" fails on *end and "x" on end == text; a number too large for a
// long comes back as the type's limit and fails the range. On failure value keeps what it held.
bool parseCount(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 100000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Infinity counts as whole here, so parseScreen() tests the range first.
bool isWhole(double value) { return std::floor(value) == value; }

// "WxH@S" in whole points and pixels per point; "@S" may be left out (scale 1). A part of a
// point or of a pixel ratio would leave the drawable a fraction of a pixel the game never
// sees.
bool parseScreen(const char* text, PlayerOptions& options) {
    double width = 0;
    double height = 0;
    double scale = 1;
    char tail = '\0';
    // The trailing %c catches text after the scale: "375x667@2" gives 3 fields, "375x667@2x" gives
    // 4 and is refused. "375x667" gives 2, and scale keeps its 1.
    const int fields = std::sscanf(text, "%lfx%lf@%lf%c", &width, &height, &scale, &tail);
    // "375x667@" also ends at two fields; the '@' tells it from a size given without a scale.
    if (fields == 2 && std::strchr(text, '@') != nullptr) return false;
    if (fields != 2 && fields != 3) return false;
    // Written so that NaN fails every test. A scale below 1 has no whole device pixel
    // ratio, and a side beyond the pixel limit no drawable.
    const bool inRange = width >= 1 && width <= ScreenGeometry::kMaxPoints && height >= 1 &&
                         height <= ScreenGeometry::kMaxPoints && scale >= 1 && scale <= 8 &&
                         width * scale <= ScreenGeometry::kMaxPixels && height * scale <= ScreenGeometry::kMaxPixels;
    if (!inRange || !isWhole(width) || !isWhole(height) || !isWhole(scale)) return false;
    // Stored only once all three have passed, so a refused value leaves the screen in options as
    // it was.
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenScale = scale;
    return true;
}

// One row per option, in the order of the help text; a row without a value is a switch.
struct OptionRow {
    const char* name;
    const char* value;
    const char* meaning;
};

// Names must match the text compared in parse() to the letter: an option that takes a value but
// has no row here is refused as unknown before its branch is reached.
const OptionRow kOptionRows[] = {
    {"--frames", "N", "end after N frames (0, the default: until the game or its window is closed)"},
    {"--fps", "N", "the screen's refresh rate, 60 by default; 0 runs frames back to back"},
    {"--screen", "WxH@S", "the screen in points and pixels per point, 375x667@2 by default"},
    {"--window", "", "draw into an X11 window (the mouse is one finger) instead of headless"},
    {"--events", "FILE", "touch, life-cycle, clock and ui events to play, one JSON object a line"},
    {"--screenshot", "FILE", "write a PNG of the last frame, the views over it, at exit"},
    {"--data-dir", "DIR", "the game's writable folder (default: one of its own under $XDG_DATA_HOME/kite/)"},
    {"--lang", "CODE", "the preferred language (default from LANG)"},
    {"--network", "none|wwan|wifi", "the network the game starts on (default: the machine's)"},
    {"--ca-file", "FILE", "PEM certificates trusted for HTTPS and WSS besides the system's"},
    {"--host", "NAME=ADDRESS", "a host table entry (repeatable); with one, other names are not looked up"},
    {"--max-response-mib", "N", "the most an HTTP answer kept in memory may hold, 256 MiB by default"},
    {"--max-image-mib", "N", "the most an image may decode to, 64 MiB by default"},
    {"--script-key", "KEY", "the key of the game's enciphered (.jsc) scripts"},
    {"--audio", "null|wave:FILE|system", "where the sound goes"},
    {"--fixed-step", "", "video clocks advance one refresh per frame instead of in real time"},
    {"--dump-views", "FILE", "write the view tree as JSON after every frame"},
    {"--virtual-time", "", "the host clock moves on by one refresh per frame only, so runs repeat"},
    {"--epoch", "SECONDS", "where the host clock starts, in seconds since 1970"},
    {"--timeout", "SECONDS", "after this long, stop the script, print its stack and end with status 7"},
    {"--version", "", "print the runtime's and V8's versions"},
    {"--help", "", "print this help (also -h)"},
};

// Where the meanings start in the help text.
constexpr size_t kFormColumn = 30;

// Compares the whole argument, so "--fps=30" finds no row and parse() refuses it. The pointer goes
// into the static table and stays valid.
const OptionRow* findOption(const std::string& argument) {
    for (const OptionRow& row : kOptionRows) {
        if (argument == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

const char* PlayerOptions::usage() {
    // Built on the first call and kept static, so the returned pointer stays valid after the call.
    static const std::string text = [] {
        std::string usage =
            "usage: kite-player [GAME_DIR] [OPTION]...\n"
            "Plays the game in GAME_DIR (the sample game when left out) as the app plays it on the phone.\n";
        for (const OptionRow& row : kOptionRows) {
            std::string form = std::string(row.name) + (row.value[0] != '\0' ? " " : "") + row.value;
            // Only pads: a longer form is kept whole and pushes its meaning to the right. The
            // longest now, "--audio null|wave:FILE|system", has 29 characters.
            if (form.size() < kFormColumn) form.resize(kFormColumn, ' ');
            usage += "  " + form + " " + row.meaning + "\n";
        }
        return usage +
               "Exit status: 0 when the game's scripts started and nothing failed, 2 for a refused command line or a\n"
               "ui event that matches no view, 3 when the scripts failed to start, 4 without a GL drawable (or the\n"
               "window --window asks for), 5 after uncaught script exceptions, 6 when an output (the screenshot, the\n"
               "view dump, the wave file) could not be written, 7 when the run outlived --timeout, 8 when a thread of\n"
               "the runtime still ran after the end had stopped and joined them all. The README describes every\n"
               "option in full.\n";
    }();
    return text.c_str();
}

// error must be empty on entry, since the test at the end of each turn takes any text in it for a
// failure. A repeated option overwrites its earlier value, except --host, which collects entries.
bool PlayerOptions::parse(int argc, char** argv, PlayerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, so a branch may call it only once. The text is taken whatever
        // it looks like: "--lang --window" stores "--window" as the language.
        auto value = [&]() -> const char* { return argv[++i]; };
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on, so a bad argument after --help still makes parse() return false.
            options.help = true;
        } else if (argument == "--window") {
            options.window = true;
        } else if (argument == "--fixed-step") {
            options.fixedStep = true;
        } else if (argument == "--virtual-time") {
            options.virtualTime = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument.rfind("--", 0) == 0 && findOption(argument) == nullptr) {
            // Tested before the missing value, so an unknown name at the end of the line is
            // reported as unknown.
            error = "unknown option " + argument;
        } else if (findOption(argument) != nullptr && !hasValue) {
            // The switches were handled above, so an option that gets here takes a value.
            // Returning now keeps value() from stepping past the last argument.
            error = "missing value after " + argument;
            return false;
        } else if (argument == "--frames") {
            if (!parseCount(value(), options.frames)) error = "--frames takes a whole number";
        } else if (argument == "--fps") {
            if (!parseCount(value(), options.fps)) error = "--fps takes a whole number";
        } else if (argument == "--screen") {
            if (!parseScreen(value(), options)) error = "--screen takes WxH@S, such as 375x667@2, with W and H from 1 to 16384 points, "
                        "S from 1 to 8 (whole numbers) and at most 16384 pixels a side";
        } else if (argument == "--epoch") {
            char* end = nullptr;
            const char* text = value();
            // strtod also reads "1e9", which passes, and "inf", which the range test below turns
            // away.
            options.epoch = std::strtod(text, &end);
            options.hasEpoch = true;
            // Written so that NaN fails too; 2^53 seconds is beyond any date a game shows.
            if (end == text || *end != '\0' || !(options.epoch >= 0 && options.epoch <= 9007199254740991.0)) {
                error = "--epoch takes seconds since 1970";
            }
        } else if (argument == "--timeout") {
            char* end = nullptr;
            const char* text = value();
            // In the field 0 means no limit, so the test below refuses a given 0 instead of
            // letting it switch the limit off.
            options.timeout = std::strtod(text, &end);
            // Written so that NaN fails too; a day is beyond any run a test or a person waits for.
            if (end == text || *end != '\0' || !(options.timeout > 0 && options.timeout <= 86400)) {
                error = "--timeout takes seconds, more than 0 and at most 86400";
            }
        } else if (argument == "--events") {
            options.eventsFile = value();
        } else if (argument == "--dump-views") {
            options.dumpViewsFile = value();
        } else if (argument == "--screenshot") {
            options.screenshotFile = value();
        } else if (argument == "--data-dir") {
            options.dataDir = value();
        } else if (argument == "--lang") {
            options.language = value();
        } else if (argument == "--network") {
            options.network = value();
            if (!host::ReachabilityMonitor::statusFromName(options.network)) error = "--network takes none, wwan or wifi";
        } else if (argument == "--audio") {
            options.audio = value();
            if (!AudioOutput::isValidChoice(options.audio)) error = "--audio takes null, wave:FILE or system";
        } else if (argument == "--ca-file") {
            options.caFile = value();
        } else if (argument == "--max-image-mib") {
            if (!parseCount(value(), options.maxImageMib) || options.maxImageMib == 0) {
                error = "--max-image-mib takes a whole number of MiB from 1";
            }
        } else if (argument == "--max-response-mib") {
            // parseCount() accepts 0, but in the field 0 stands for the default, so it is refused
            // here.
            if (!parseCount(value(), options.maxResponseMib) || options.maxResponseMib == 0) {
                error = "--max-response-mib takes a whole number of MiB from 1";
            }
        } else if (argument == "--host") {
            // Stored before it is checked; mapping refers to the element inside the vector, so
            // nothing may be pushed while it is in use.
            options.hosts.push_back(value());
            const std::string& mapping = options.hosts.back();
            const size_t equals = mapping.find('=');
            // The first '=' divides the entry: in "a=b=c" the name is "a" and "b=c" is tested as
            // the address. The npos test must come first, because npos + 1 wraps to 0 and the
            // whole text would be tested as an address.
            if (equals == std::string::npos || equals == 0 ||
                !host::TransportSettings::isNumericAddress(mapping.substr(equals + 1))) {
                error = "--host takes NAME=ADDRESS with a numeric address";
            }
        } else if (argument == "--script-key") {
            options.hasScriptKey = true;
            options.scriptKey = value();
        } else if (argument.rfind("--", 0) == 0 || !options.gameDir.empty()) {
            // A second plain argument ends here, as gameDir already holds the first. So does an
            // option that has a row but no branch above, instead of being taken for the game
            // folder.
            error = "unexpected argument " + argument;
        } else {
            options.gameDir = argument;
        }
        // Tested after each argument, so the message is about the first thing wrong on the line.
        if (!error.empty()) return false;
    }
    return true;
}

}  // namespace player
}  // namespace kite
