#include "transcoder/Bc7BlockEncoder.h"

#include <utility>

#include "transcoder/BlockBitWriter.h"
#include "transcoder/ColourLine.h"

namespace kite::basis {

namespace {

constexpr int kWeights[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

struct Endpoint {
    int value7[4];
    int pBit;
    int channel(int c) const { return (value7[c] << 1) | pBit; }
};

// The 7-bit values and shared p-bit closest to a colour.
Endpoint quantise(const int colour[4]) {
    Endpoint best{};
    int bestError = 1 << 30;
    for (int p = 0; p < 2; ++p) {
        Endpoint candidate{};
        candidate.pBit = p;
        int error = 0;
        for (int c = 0; c < 4; ++c) {
            int v = (colour[c] - p + 1) >> 1;
            v = v < 0 ? 0 : v > 127 ? 127 : v;
            candidate.value7[c] = v;
            const int d = candidate.channel(c) - colour[c];
            error += d * d;
        }
        if (error < bestError) bestError = error, best = candidate;
    }
    return best;
}

}  // namespace

void Bc7BlockEncoder::encode(const BlockPixels& pixels, uint8_t* out) {
    int low[4], high[4];
    ColourLine(pixels, 4).ends(low, high);
    Endpoint e0 = quantise(low);
    Endpoint e1 = quantise(high);

    Rgba palette[16];
    for (int i = 0; i < 16; ++i) {
        uint8_t* channels[4] = {&palette[i].r, &palette[i].g, &palette[i].b, &palette[i].a};
        for (int c = 0; c < 4; ++c)
            *channels[c] = static_cast<uint8_t>(((64 - kWeights[i]) * e0.channel(c) + kWeights[i] * e1.channel(c) + 32) >> 6);
    }
    int indices[16];
    for (int i = 0; i < 16; ++i) indices[i] = nearestEntry(pixels[i], palette, 16, 4);
    // The first pixel's index is stored without its top bit, so it must be below 8.
    if (indices[0] >= 8) {
        std::swap(e0, e1);
        for (int& index : indices) index = 15 - index;
    }

    BlockBitWriter bits(out);
    bits.put(1u << 6, 7);
    for (int c = 0; c < 4; ++c) {
        bits.put(static_cast<uint32_t>(e0.value7[c]), 7);
        bits.put(static_cast<uint32_t>(e1.value7[c]), 7);
    }
    bits.put(static_cast<uint32_t>(e0.pBit), 1);
    bits.put(static_cast<uint32_t>(e1.pBit), 1);
    bits.put(static_cast<uint32_t>(indices[0]), 3);
    for (int i = 1; i < 16; ++i) bits.put(static_cast<uint32_t>(indices[i]), 4);
}

}  // namespace kite::basis
