#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace player {

// The screen as a player sees it: the game's last frame with the host's views (the SDK's
// screens) drawn over it.
class ScreenSnapshot {
public:
    // Draws the visible windows' views over RGBA8 rows (bottom-up, as GL reads them) of
    // the screen at its scale.
    static void drawViewsOver(int width, int height, std::vector<uint8_t>& pixels);
    // The last presented game frame (transparent without one) with the views over it, as a PNG.
    static bool write(const std::string& path);
};

}  // namespace player
}  // namespace kite
