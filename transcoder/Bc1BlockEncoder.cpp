/*
 * Packs sixteen pixels into 8-byte S3TC blocks, one kind for colour and one for alpha. Colour goes
 * through a fitted line whose two ends become RGB565 values, after which each pixel takes the
 * nearest of four palette entries. The single and four-block entry points differ only in how the
 * lines are fitted. Alpha needs no line: its extremes are the ends. No state is kept between
 * calls.
 */
#include "transcoder/Bc1BlockEncoder.h"

#include <utility>

#include "transcoder/ColourLine.h"

namespace kite::basis {

namespace {

Rgba unpack565(uint16_t packed) {
    // The top bits refill the low ones so full scale is reached: 31 gives 248 | 7 = 255, and 16
    // gives 128 | 4 = 132.
    const int r = packed >> 11, g = (packed >> 5) & 63, b = packed & 31;
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2)), 255};
}

Rgba mix(const Rgba& a, const Rgba& b, int weightA, int weightB, int total) {
    return {static_cast<uint8_t>((a.r * weightA + b.r * weightB) / total),
            static_cast<uint8_t>((a.g * weightA + b.g * weightB) / total),
            static_cast<uint8_t>((a.b * weightA + b.b * weightB) / total), 255};
}

void putLittleEndian(uint8_t* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

namespace {

void encodeAlongLine(const BlockPixels& pixels, const ColourLine& line, uint8_t* out) {
    int low[4], high[4];
    line.ends(low, high);
    uint16_t c0 = packRgb565(high[0], high[1], high[2]), c1 = packRgb565(low[0], low[1], low[2]);
    // Decoders read four-colour mode from c0 > c1. Swapping before the palette is built means no
    // index needs remapping.
    if (c0 < c1) std::swap(c0, c1);
    uint32_t indices = 0;
    if (c0 != c1) {  // equal ends leave every index 0, which reads the one colour
        const Rgba e0 = unpack565(c0), e1 = unpack565(c1);
        const Rgba palette[4] = {e0, e1, mix(e0, e1, 2, 1, 3), mix(e0, e1, 1, 2, 3)};
        int nearest[16];
        nearestEntries(pixels, palette, 4, 3, nearest);
        for (int i = 0; i < 16; ++i) indices |= static_cast<uint32_t>(nearest[i]) << (2 * i);
    }
    putLittleEndian(out, c0, 2);
    putLittleEndian(out + 2, c1, 2);
    putLittleEndian(out + 4, indices, 4);
}

}  // namespace

void Bc1BlockEncoder::encodeColour(const BlockPixels& pixels, uint8_t* out) {
    encodeAlongLine(pixels, ColourLine(pixels, 3), out);
}

void Bc1BlockEncoder::encodeColours(const BlockPixels* const pixels[kBlocksAtOnce], uint8_t* const out[kBlocksAtOnce]) {
    static_assert(kBlocksAtOnce == ColourLine::kLanes, "one block per lane of the line fit");
    ColourLine lines[kBlocksAtOnce];
    ColourLine::fitRgb(pixels, lines);
    for (int b = 0; b < kBlocksAtOnce; ++b) encodeAlongLine(*pixels[b], lines[b], out[b]);
}

void Bc1BlockEncoder::encodeAlpha(const BlockPixels& pixels, uint8_t* out) {
    int low = 255, high = 0;
    for (const Rgba& p : pixels) {
        if (p.a < low) low = p.a;
        if (p.a > high) high = p.a;
    }
    // With the larger value first, decoders use eight interpolated steps; equal ends leave every
    // index 0, which reads that one alpha.
    out[0] = static_cast<uint8_t>(high);
    out[1] = static_cast<uint8_t>(low);
    uint64_t indices = 0;
    if (high > low) {
        // Eight steps from high (index 0) to low (index 1), the six between at 2..7.
        int levels[8] = {high, low};
        // For 255 and 0, level 2 is 6 * 255 / 7 = 218 and level 7 is 255 / 7 = 36.
        for (int k = 2; k < 8; ++k) levels[k] = ((8 - k) * high + (k - 1) * low) / 7;
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int k = 0; k < 8; ++k) {
                const int d = levels[k] - pixels[i].a;
                if (d * d < bestError) bestError = d * d, best = k;
            }
            // Pixel 15 starts at bit 45, hence the 64-bit accumulator.
            indices |= static_cast<uint64_t>(best) << (3 * i);
        }
    }
    putLittleEndian(out + 2, indices, 6);
}

}  // namespace kite::basis
