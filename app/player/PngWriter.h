#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace player {

// Writes RGBA8 pixels as a PNG file. GL reads rows bottom-up, so they are flipped.
class PngWriter {
public:
    static bool writeBottomUp(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
};

}  // namespace player
}  // namespace kite
