#pragma once

#include <string>

namespace kite {
namespace player {

// The player's command line:
//   kite-player [GAME_DIR] [--frames N] [--fps N] [--screen WxH@S] [--window]
//               [--events FILE] [--screenshot FILE] [--data-dir DIR] [--lang CODE]
//               [--script-key KEY]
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
    // The key of the game's enciphered scripts, as the app would be built with it.
    bool hasScriptKey = false;
    std::string scriptKey;
    bool help = false;

    // False with a message in error for an unknown option or a malformed value.
    static bool parse(int argc, char** argv, PlayerOptions& options, std::string& error);
    static const char* usage();
};

}  // namespace player
}  // namespace kite
