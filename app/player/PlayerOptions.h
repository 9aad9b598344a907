#pragma once

#include <string>
#include <vector>

namespace kite {
namespace player {

// The player's command line:
//   kite-player [GAME_DIR] [--frames N] [--fps N] [--screen WxH@S] [--window]
//               [--events FILE] [--screenshot FILE] [--data-dir DIR] [--lang CODE]
//               [--network none|wwan|wifi] [--ca-file FILE] [--host NAME=ADDRESS]...
//               [--max-response-mib N] [--max-image-mib N]
//               [--script-key KEY] [--audio null|wave:FILE|system] [--fixed-step]
//               [--dump-views FILE] [--virtual-time] [--epoch SECONDS] [--timeout SECONDS]
struct PlayerOptions {
    std::string gameDir;
    int frames = 0;        // 0: until closed
    int fps = 60;          // the screen's refresh rate; 0: frames back to back
    double screenWidth = 375.0;
    double screenHeight = 667.0;
    double screenScale = 2.0;
    bool window = false;
    std::string eventsFile;
    std::string screenshotFile;
    std::string dataDir;
    std::string language;
    // The network the reachability monitor starts with; "" for the machine's.
    std::string network;
    // Trust anchors added to the system's for HTTPS.
    std::string caFile;
    // The most an HTTP answer held in memory may decode to, in MiB; 0 for the default.
    int maxResponseMib = 0;
    int maxImageMib = 0;
    // NAME=ADDRESS entries of the host table.
    std::vector<std::string> hosts;
    // The key of the game's enciphered scripts, as the app would be built with it.
    bool hasScriptKey = false;
    std::string scriptKey;
    // Where the sound goes (see AudioOutput); "" for the default.
    std::string audio;
    // Media clocks advance one refresh interval per frame instead of in real time.
    bool fixedStep = false;
    // Where the view tree goes as JSON after every frame; "" for nowhere.
    std::string dumpViewsFile;
    // Each frame moves the host clock on by exactly one refresh (1/60 s with --fps 0).
    bool virtualTime = false;
    // Where the host clock starts, in seconds since 1970.
    bool hasEpoch = false;
    double epoch = 0.0;
    // The wall-clock limit of the whole run in seconds; 0: none.
    double timeout = 0.0;
    bool help = false;
    bool version = false;

    // False with a message in error for an unknown option or a malformed value.
    static bool parse(int argc, char** argv, PlayerOptions& options, std::string& error);
    // The help text: what the player does, one line per option, the exit statuses.
    static const char* usage();
};

}  // namespace player
}  // namespace kite
