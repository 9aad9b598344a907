#include "transcoder/AstcBlockEncoder.h"

#include <algorithm>
#include <utility>

#include "transcoder/AstcQuantisation.h"
#include "transcoder/BlockBitWriter.h"
#include "transcoder/ColourLine.h"

namespace kite::basis {

namespace {

// Block modes of a 4x4 weight grid: single plane with weights 0..7 or 0..3, and dual
// plane with weights 0..2 (trits).
constexpr uint32_t kBlockModeEightSteps = 0x053;
constexpr uint32_t kBlockModeFourSteps = 0x042;
constexpr uint32_t kBlockModeDualPlaneThreeSteps = 0x451;
constexpr uint32_t kEndpointModeRgbDirect = 8;
constexpr uint32_t kEndpointModeRgbaDirect = 12;
constexpr uint32_t kAlphaOnSecondPlane = 3;

struct Candidate {
    uint8_t block[16];
    BlockPixels decoded;
};

// One weight plane for all channels; `channels` 3 (alpha left opaque) or 4.
Candidate singlePlane(const BlockPixels& pixels, int channels) {
    const int weightBits = channels == 3 ? 3 : 2;
    int e0[4], e1[4];
    ColourLine(pixels, channels).ends(e0, e1);
    // The decoder swaps the ends (and contracts blue) when the second is darker than
    // the first, so the brighter end always goes second.
    if (e1[0] + e1[1] + e1[2] < e0[0] + e0[1] + e0[2]) std::swap(e0, e1);

    const int steps = 1 << weightBits;
    Rgba palette[8];
    for (int i = 0; i < steps; ++i) {
        const int weight = unquantiseWeight(static_cast<uint32_t>(i), weightBits);
        for (int c = 0; c < 4; ++c) palette[i].set(c, astcInterpolate(e0[c], e1[c], weight));
    }
    Candidate result;
    BlockBitWriter bits(result.block);
    bits.put(channels == 3 ? kBlockModeEightSteps : kBlockModeFourSteps, 11);
    bits.put(0, 2);  // one partition
    bits.put(channels == 3 ? kEndpointModeRgbDirect : kEndpointModeRgbaDirect, 4);
    for (int c = 0; c < channels; ++c) {
        bits.put(static_cast<uint32_t>(e0[c]), 8);
        bits.put(static_cast<uint32_t>(e1[c]), 8);
    }
    // Weights fill the block from its top bit downwards, in reversed bit order.
    int indices[16];
    nearestEntries(pixels, palette, steps, channels, indices);
    for (int i = 0; i < 16; ++i) {
        const int index = indices[i];
        result.decoded[i] = palette[index];
        for (int b = 0; b < weightBits; ++b)
            bits.setBit(127u - static_cast<unsigned>(i * weightBits + b), (static_cast<uint32_t>(index) >> b) & 1);
    }
    return result;
}

int nearestOfThree(int value, int low, int high) {
    int best = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::abs(astcInterpolate(low, high, k * 32) - value) < std::abs(astcInterpolate(low, high, best * 32) - value))
            best = k;
    }
    return best;
}

// RGB on the first weight plane, alpha on the second; 7-bit end points.
Candidate dualPlane(const BlockPixels& pixels) {
    int low[4], high[4];
    ColourLine(pixels, 3).ends(low, high);
    int e7[2][4];
    for (int c = 0; c < 3; ++c) e7[0][c] = low[c] >> 1, e7[1][c] = high[c] >> 1;
    auto expand = [](int v) { return (v << 1) | (v >> 6); };
    int e0[4], e1[4];
    for (int c = 0; c < 3; ++c) e0[c] = expand(e7[0][c]), e1[c] = expand(e7[1][c]);
    if (e1[0] + e1[1] + e1[2] < e0[0] + e0[1] + e0[2]) {
        std::swap(e7[0], e7[1]);
        std::swap(e0, e1);
    }
    int alphaLow = 255, alphaHigh = 0;
    for (const Rgba& p : pixels) alphaLow = std::min<int>(alphaLow, p.a), alphaHigh = std::max<int>(alphaHigh, p.a);
    e7[0][3] = alphaLow >> 1, e7[1][3] = (alphaHigh + 1) >> 1;
    e7[1][3] = std::min(e7[1][3], 127);
    e0[3] = expand(e7[0][3]), e1[3] = expand(e7[1][3]);

    Rgba palette[3];
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) palette[i].set(c, astcInterpolate(e0[c], e1[c], i * 32));
    }
    int weights[32];
    Candidate result;
    int colourIndices[16];
    nearestEntries(pixels, palette, 3, 3, colourIndices);
    for (int i = 0; i < 16; ++i) {
        weights[2 * i] = colourIndices[i];
        weights[2 * i + 1] = nearestOfThree(pixels[i].a, e0[3], e1[3]);
        result.decoded[i] = palette[weights[2 * i]];
        result.decoded[i].a = static_cast<uint8_t>(astcInterpolate(e0[3], e1[3], weights[2 * i + 1] * 32));
    }

    AstcBlockEncoder::writeDualPlane(e7, weights, result.block);
    return result;
}

bool isOpaque(const BlockPixels& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](const Rgba& p) { return p.a == 255; });
}

}  // namespace

void AstcBlockEncoder::writeDualPlane(const int ends7[2][4], const int weights[32], uint8_t* out) {
    BlockBitWriter bits(out);
    bits.put(kBlockModeDualPlaneThreeSteps, 11);
    bits.put(0, 2);
    bits.put(kEndpointModeRgbaDirect, 4);
    for (int c = 0; c < 4; ++c) {
        bits.put(static_cast<uint32_t>(ends7[0][c]), 7);
        bits.put(static_cast<uint32_t>(ends7[1][c]), 7);
    }
    // 32 trits in groups of five, 8 bits a group; the last group keeps only the bits
    // its two trits need.
    constexpr int kWeightBits = 52;
    int position = 0;
    for (int group = 0; group < 7; ++group) {
        uint32_t trits[5] = {};
        for (int k = 0; k < 5 && group * 5 + k < 32; ++k) trits[k] = static_cast<uint32_t>(weights[group * 5 + k]);
        const uint32_t packed = astcTritBlock(trits);
        for (int b = 0; b < 8 && position < kWeightBits; ++b, ++position)
            bits.setBit(127u - static_cast<unsigned>(position), (packed >> b) & 1u);
    }
    // The plane's channel sits right below the weights.
    const unsigned selector = 128 - kWeightBits - 2;
    bits.setBit(selector, kAlphaOnSecondPlane & 1);
    bits.setBit(selector + 1, kAlphaOnSecondPlane >> 1);
}

void AstcBlockEncoder::encode(const BlockPixels& pixels, uint8_t* out) {
    if (isOpaque(pixels)) {
        const Candidate opaque = singlePlane(pixels, 3);
        std::copy(opaque.block, opaque.block + 16, out);
        return;
    }
    const Candidate joint = singlePlane(pixels, 4);
    const Candidate separate = dualPlane(pixels);
    const Candidate& best = squaredError(pixels, separate.decoded) < squaredError(pixels, joint.decoded) ? separate : joint;
    std::copy(best.block, best.block + 16, out);
}

}  // namespace kite::basis
