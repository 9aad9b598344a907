#include "transcoder/Etc1sBlock.h"

namespace kite::basis {

namespace {

// The small and large modifier of each ETC1 intensity table.
constexpr int kIntensityModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},  {13, 42},
                                           {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// ETC1 pixel index bits (high, low) of each selector, darkest first: -large, -small,
// +small, +large.
constexpr uint8_t kSelectorToEtc1Index[4] = {3, 2, 0, 1};

int expand5(int value) { return (value << 3) | (value >> 2); }

}  // namespace

void Etc1sBlock::palette(Rgba colours[4]) const {
    const int* modifiers = kIntensityModifiers[endpoint_.intensity];
    const int offsets[4] = {-modifiers[1], -modifiers[0], modifiers[0], modifiers[1]};
    for (int i = 0; i < 4; ++i) {
        colours[i].r = clampToByte(expand5(endpoint_.colour5[0]) + offsets[i]);
        colours[i].g = clampToByte(expand5(endpoint_.colour5[1]) + offsets[i]);
        colours[i].b = clampToByte(expand5(endpoint_.colour5[2]) + offsets[i]);
        colours[i].a = 255;
    }
}

void Etc1sBlock::unpack(BlockPixels& pixels) const {
    Rgba colours[4];
    palette(colours);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) pixels[y * 4 + x] = colours[selector_.at(x, y)];
    }
}

void Etc1sBlock::unpackGreenIntoAlpha(BlockPixels& pixels) const {
    Rgba colours[4];
    palette(colours);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 4; ++x) pixels[y * 4 + x].a = colours[selector_.at(x, y)].g;
    }
}

void Etc1sBlock::writeEtc1(uint8_t* out) const {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(endpoint_.colour5[c] << 3);  // delta 0
    // Both halves use the same table; differential bit set, flip bit set.
    out[3] = static_cast<uint8_t>((endpoint_.intensity << 5) | (endpoint_.intensity << 2) | 2 | 1);
    uint32_t highBits = 0;
    uint32_t lowBits = 0;
    for (unsigned x = 0; x < 4; ++x) {
        for (unsigned y = 0; y < 4; ++y) {
            const uint8_t index = kSelectorToEtc1Index[selector_.at(x, y)];
            const unsigned bit = x * 4 + y;  // ETC1 numbers its pixels column by column
            highBits |= static_cast<uint32_t>(index >> 1) << bit;
            lowBits |= static_cast<uint32_t>(index & 1) << bit;
        }
    }
    out[4] = static_cast<uint8_t>(highBits >> 8);
    out[5] = static_cast<uint8_t>(highBits);
    out[6] = static_cast<uint8_t>(lowBits >> 8);
    out[7] = static_cast<uint8_t>(lowBits);
}

}  // namespace kite::basis
