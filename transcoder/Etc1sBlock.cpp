/*
 * Turns one endpoint and selector pair into pixels or an ETC1 block. palette() is the first step
 * of both unpack methods: it makes the four colours that the selectors then pick from, pixel by
 * pixel. writeEtc1() skips the palette and lays out the stored fields directly, so nothing is
 * searched for.
 */
#include "transcoder/Etc1sBlock.h"

#include "transcoder/Etc1Format.h"

namespace kite::basis {

namespace {

// ETC1 pixel index bits (high, low) of each selector, darkest first: -large, -small,
// +small, +large.
constexpr uint8_t kSelectorToEtc1Index[4] = {3, 2, 0, 1};

}  // namespace

void Etc1sBlock::palette(Rgba colours[4]) const {
    const int* modifiers = kEtc1Modifiers[endpoint_.intensity];
    const int offsets[4] = {-modifiers[1], -modifiers[0], modifiers[0], modifiers[1]};
    // A 5-bit channel of 16 widens to 132, so table 0 gives 124, 130, 134 and 140. Clamping near 0
    // or 255 can make neighbouring colours equal.
    for (int i = 0; i < 4; ++i) {
        colours[i].r = clampToByte(etc1Expand5(endpoint_.colour5[0]) + offsets[i]);
        colours[i].g = clampToByte(etc1Expand5(endpoint_.colour5[1]) + offsets[i]);
        colours[i].b = clampToByte(etc1Expand5(endpoint_.colour5[2]) + offsets[i]);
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
    // The base fills the top five bits of its byte; the low three are the second half's signed
    // difference.
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(endpoint_.colour5[c] << 3);  // delta 0
    // Both halves use the same table; differential bit set, flip bit set.
    out[3] = static_cast<uint8_t>((endpoint_.intensity << 5) | (endpoint_.intensity << 2) | 2 | 1);
    uint8_t indexAtPixel[16];
    for (unsigned x = 0; x < 4; ++x) {
        for (unsigned y = 0; y < 4; ++y) indexAtPixel[x * 4 + y] = kSelectorToEtc1Index[selector_.at(x, y)];
    }
    writeEtc1Indices(indexAtPixel, out);
}

}  // namespace kite::basis
