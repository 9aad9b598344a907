#pragma once

#include <cstdint>
#include <string>

namespace kite {
namespace player {

// The event file's "ui" events: a view picked by selector is tapped, typed into, cleared,
// dragged or scrolled to its end; the tree is dumped or the screen snapshotted to a file.
// A selector that matches no view ends the run ("ui: no view matches SEL at frame N",
// exit status 2).
class UiEvents {
public:
    struct Action {
        std::string action;
        std::string target;
        std::string text;
        std::string file;
        double byX = 0.0;
        double byY = 0.0;
    };

    static bool isKnownAction(const std::string& action);
    // Whether the action names a view (dump and snapshot need none).
    static bool needsTarget(const std::string& action);
    static bool needsFile(const std::string& action);
    static void play(const Action& action, uint64_t frame);
};

}  // namespace player
}  // namespace kite
