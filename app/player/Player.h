#pragma once

#include <memory>

#include "app/player/EventScript.h"
#include "app/player/PlayerOptions.h"
#include "app/player/RunTimeout.h"
#include "app/player/TouchInput.h"

namespace kite {
namespace player {

// Sets the host up as the command line asks (bundle, writable folder, screen, language,
// window, refresh rate) and hooks the run loop: the event file plays before each
// frame, a frame limit ends the application, a window's input is pumped every turn and
// the last frame is written out at exit.
class Player {
public:
    // The default game folder: the sample game of this source tree.
    static const char* defaultGameDir();

    // -1 to go on and launch; otherwise the exit status (help, bad arguments).
    int configure(int argc, char** argv);

private:
    // False with the message and the exit status when the host cannot be set up so.
    bool configureHost(std::string& error, int& status);
    void installHooks();
    void pumpWindowEvents();

    PlayerOptions _options;
    EventScript _events;
    TouchInput _touches;
    RunTimeout _timeout;
};

}  // namespace player
}  // namespace kite
