#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace player {
namespace testing {

// A screenshot the player wrote, as RGBA rows from the top.
struct Screenshot {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    // (x, y) with y up from the bottom edge, as the scene places nodes.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(height - 1 - y) * width + x) * 4]; }
};

bool readScreenshot(const std::string& path, Screenshot* shot);

}  // namespace testing
}  // namespace player
}  // namespace kite
