#include "app/player/PlayerOptions.h"

#include "app/player/AudioOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/device/ReachabilityMonitor.h"
#include "host/urlsession/TransportSettings.h"
#include "app/player/ScreenGeometry.h"

namespace kite {
namespace player {

namespace {

bool parseCount(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 100000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// "WxH@S" in points and pixels per point; "@S" may be left out (scale 1).
bool parseScreen(const char* text, PlayerOptions& options) {
    double width = 0;
    double height = 0;
    double scale = 1;
    char tail = '\0';
    const int fields = std::sscanf(text, "%lfx%lf@%lf%c", &width, &height, &scale, &tail);
    if (fields == 2 && std::strchr(text, '@') != nullptr) return false;
    if (fields != 2 && fields != 3) return false;
    // Written so that NaN fails every test. A scale below 1 has no whole device pixel
    // ratio, and a side beyond the pixel limit no drawable.
    const bool inRange = width >= 1 && width <= ScreenGeometry::kMaxPoints && height >= 1 &&
                         height <= ScreenGeometry::kMaxPoints && scale >= 1 && scale <= 8 &&
                         width * scale <= ScreenGeometry::kMaxPixels && height * scale <= ScreenGeometry::kMaxPixels;
    if (!inRange) return false;
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenScale = scale;
    return true;
}

}  // namespace

const char* PlayerOptions::usage() {
    return "usage: kite-player [GAME_DIR] [--frames N] [--fps N] [--screen WxH@S] [--window]\n"
           "                   [--events FILE] [--screenshot FILE] [--data-dir DIR] [--lang CODE]\n"
           "                   [--network none|wwan|wifi] [--ca-file FILE] [--host NAME=ADDRESS]...\n"
           "                   [--max-response-mib N]\n"
           "                   [--script-key KEY] [--audio null|wave:FILE|system] [--fixed-step]\n"
           "                   [--dump-views FILE] [--virtual-time] [--epoch SECONDS]\n"
           "Exit status: 0 when the game's scripts started and nothing failed, 2 for a refused\n"
           "command line or a ui event that matches no view, 3 when the scripts failed to start, 4 without a GL drawable (or the\n"
           "window --window asks for), 5 after uncaught script exceptions, 6 when an output\n"
           "(the screenshot) could not be written.\n";
}

bool PlayerOptions::parse(int argc, char** argv, PlayerOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() -> const char* { return argv[++i]; };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--window") {
            options.window = true;
        } else if (argument == "--fixed-step") {
            options.fixedStep = true;
        } else if (argument == "--virtual-time") {
            options.virtualTime = true;
        } else if (argument.rfind("--", 0) == 0 && !hasValue) {
            error = "missing value after " + argument;
            return false;
        } else if (argument == "--frames") {
            if (!parseCount(value(), options.frames)) error = "--frames takes a whole number";
        } else if (argument == "--fps") {
            if (!parseCount(value(), options.fps)) error = "--fps takes a whole number";
        } else if (argument == "--screen") {
            if (!parseScreen(value(), options)) error = "--screen takes WxH@S, such as 375x667@2, with W and H from 1 to 16384 points, "
                        "S from 1 to 8 and at most 16384 pixels a side";
        } else if (argument == "--epoch") {
            char* end = nullptr;
            const char* text = value();
            options.epoch = std::strtod(text, &end);
            options.hasEpoch = true;
            // Written so that NaN fails too; 2^53 seconds is beyond any date a game shows.
            if (end == text || *end != '\0' || !(options.epoch >= 0 && options.epoch <= 9007199254740991.0)) {
                error = "--epoch takes seconds since 1970";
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
        } else if (argument == "--max-response-mib") {
            if (!parseCount(value(), options.maxResponseMib) || options.maxResponseMib == 0) {
                error = "--max-response-mib takes a whole number of MiB from 1";
            }
        } else if (argument == "--host") {
            options.hosts.push_back(value());
            const std::string& mapping = options.hosts.back();
            const size_t equals = mapping.find('=');
            if (equals == std::string::npos || equals == 0 ||
                !host::TransportSettings::isNumericAddress(mapping.substr(equals + 1))) {
                error = "--host takes NAME=ADDRESS with a numeric address";
            }
        } else if (argument == "--script-key") {
            options.hasScriptKey = true;
            options.scriptKey = value();
        } else if (argument.rfind("--", 0) == 0 || !options.gameDir.empty()) {
            error = "unexpected argument " + argument;
        } else {
            options.gameDir = argument;
        }
        if (!error.empty()) return false;
    }
    return true;
}

}  // namespace player
}  // namespace kite
