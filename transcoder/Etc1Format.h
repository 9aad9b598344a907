#pragma once

#include <cstdint>

namespace kite::basis {

// What every ETC1 reader and writer here shares: the intensity tables, the widening of
// stored base colours, and where the pixel indices go.

// The small and large modifier of each of the eight intensity tables.
constexpr int kEtc1Modifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

inline int etc1Expand4(int value) { return value * 17; }
inline int etc1Expand5(int value) { return (value << 3) | (value >> 2); }

// Writes bytes 4 to 7 of a block from each pixel's 2-bit index, given by ETC1's pixel
// number (x * 4 + y: pixels are numbered column by column). The high bits of all
// sixteen come first, then the low bits.
inline void writeEtc1Indices(const uint8_t indexAtPixel[16], uint8_t* block) {
    uint32_t highBits = 0;
    uint32_t lowBits = 0;
    for (unsigned bit = 0; bit < 16; ++bit) {
        highBits |= static_cast<uint32_t>(indexAtPixel[bit] >> 1) << bit;
        lowBits |= static_cast<uint32_t>(indexAtPixel[bit] & 1) << bit;
    }
    block[4] = static_cast<uint8_t>(highBits >> 8);
    block[5] = static_cast<uint8_t>(highBits);
    block[6] = static_cast<uint8_t>(lowBits >> 8);
    block[7] = static_cast<uint8_t>(lowBits);
}

}  // namespace kite::basis
