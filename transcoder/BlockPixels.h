#pragma once

#include <array>
#include <cstdint>

namespace kite::basis {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    uint8_t operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }
    void set(int channel, int value) {
        const uint8_t byte = static_cast<uint8_t>(value);
        switch (channel) {
        case 0: r = byte; break;
        case 1: g = byte; break;
        case 2: b = byte; break;
        default: a = byte; break;
        }
    }
};

// The 16 pixels of a 4x4 block, row by row.
using BlockPixels = std::array<Rgba, 16>;

// How far an encoded block's pixels are from the wanted ones, all four channels.
inline int squaredError(const BlockPixels& wanted, const BlockPixels& decoded) {
    int error = 0;
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) error += (wanted[i][c] - decoded[i][c]) * (wanted[i][c] - decoded[i][c]);
    }
    return error;
}

// 8-bit channels rounded to 5-6-5 bits, red in the top bits.
inline uint16_t packRgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

inline uint8_t clampToByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace kite::basis
