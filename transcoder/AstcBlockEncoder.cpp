#include "transcoder/AstcBlockEncoder.h"

#include <utility>

#include "transcoder/BlockBitWriter.h"
#include "transcoder/ColourLine.h"

namespace kite::basis {

namespace {

// Block modes of a 4x4 weight grid, single plane: weight range 0..7 and 0..3.
constexpr uint32_t kBlockModeEightSteps = 0x053;
constexpr uint32_t kBlockModeFourSteps = 0x042;
constexpr uint32_t kEndpointModeRgbDirect = 8;
constexpr uint32_t kEndpointModeRgbaDirect = 12;

struct Layout {
    uint32_t blockMode;
    uint32_t endpointMode;
    int channels;
    int weightBits;
};

// Weight values as the decoder unquantises them: bits replicated to 6, then 0..64.
int unquantisedWeight(int value, int bits) {
    int w = bits == 3 ? (value << 3) | value : (value << 4) | (value << 2) | value;
    return w > 32 ? w + 1 : w;
}

bool isOpaque(const BlockPixels& pixels) {
    for (const Rgba& p : pixels) {
        if (p.a != 255) return false;
    }
    return true;
}

}  // namespace

void AstcBlockEncoder::encode(const BlockPixels& pixels, uint8_t* out) {
    const Layout layout = isOpaque(pixels) ? Layout{kBlockModeEightSteps, kEndpointModeRgbDirect, 3, 3}
                                           : Layout{kBlockModeFourSteps, kEndpointModeRgbaDirect, 4, 2};
    int e0[4], e1[4];
    ColourLine(pixels, layout.channels).ends(e0, e1);
    // The decoder swaps the ends (and contracts blue) when the second is darker than
    // the first, so the brighter end always goes second.
    if (e1[0] + e1[1] + e1[2] < e0[0] + e0[1] + e0[2]) std::swap(e0, e1);

    const int steps = 1 << layout.weightBits;
    Rgba palette[8];
    for (int i = 0; i < steps; ++i) {
        const int w = unquantisedWeight(i, layout.weightBits);
        uint8_t* channels[4] = {&palette[i].r, &palette[i].g, &palette[i].b, &palette[i].a};
        for (int c = 0; c < 4; ++c) {
            const int c0 = e0[c] * 257, c1 = e1[c] * 257;
            *channels[c] = static_cast<uint8_t>(((c0 * (64 - w) + c1 * w + 32) >> 6) >> 8);
        }
    }

    BlockBitWriter bits(out);
    bits.put(layout.blockMode, 11);
    bits.put(0, 2);  // one partition
    bits.put(layout.endpointMode, 4);
    for (int c = 0; c < layout.channels; ++c) {
        bits.put(static_cast<uint32_t>(e0[c]), 8);
        bits.put(static_cast<uint32_t>(e1[c]), 8);
    }
    // Weights fill the block from its top bit downwards, in reversed bit order.
    for (int i = 0; i < 16; ++i) {
        const int index = nearestEntry(pixels[i], palette, steps, layout.channels);
        for (int b = 0; b < layout.weightBits; ++b)
            bits.setBit(127u - static_cast<unsigned>(i * layout.weightBits + b), (static_cast<uint32_t>(index) >> b) & 1);
    }
}

}  // namespace kite::basis
