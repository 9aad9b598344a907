#pragma once

#include <array>
#include <cstdint>

namespace kite::basis {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    uint8_t operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }
};

// The 16 pixels of a 4x4 block, row by row.
using BlockPixels = std::array<Rgba, 16>;

inline uint8_t clampToByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace kite::basis
