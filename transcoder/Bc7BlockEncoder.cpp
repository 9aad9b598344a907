#include "transcoder/Bc7BlockEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "transcoder/BlockBitWriter.h"
#include "transcoder/ColourLine.h"

namespace kite::basis {

namespace {

constexpr int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
constexpr int kWeights2[4] = {0, 21, 43, 64};

int interpolate(int e0, int e1, int weight) { return ((64 - weight) * e0 + weight * e1 + 32) >> 6; }



// Mode 6: one RGBA line, 7-bit ends with a p-bit each, 16 steps. Best where alpha
// follows the colour (or is opaque).
class Mode6 {
public:
    explicit Mode6(const BlockPixels& pixels) {
        int low[4], high[4];
        ColourLine(pixels, 4).ends(low, high);
        ends_[0] = quantise(low);
        ends_[1] = quantise(high);
        Rgba palette[16];
        for (int i = 0; i < 16; ++i) {
            for (int c = 0; c < 4; ++c) palette[i].set(c, interpolate(channel(0, c), channel(1, c), kWeights4[i]));
        }
        nearestEntries(pixels, palette, 16, 4, indices_);
        for (int i = 0; i < 16; ++i) decoded_[i] = palette[indices_[i]];
        // The first pixel's index is stored without its top bit, so it must be below 8.
        if (indices_[0] >= 8) {
            std::swap(ends_[0], ends_[1]);
            for (int& index : indices_) index = 15 - index;
        }
    }

    const BlockPixels& decoded() const { return decoded_; }

    void write(uint8_t* out) const {
        BlockBitWriter bits(out);
        bits.put(1u << 6, 7);
        for (int c = 0; c < 4; ++c) {
            bits.put(static_cast<uint32_t>(ends_[0].value7[c]), 7);
            bits.put(static_cast<uint32_t>(ends_[1].value7[c]), 7);
        }
        bits.put(static_cast<uint32_t>(ends_[0].pBit), 1);
        bits.put(static_cast<uint32_t>(ends_[1].pBit), 1);
        bits.put(static_cast<uint32_t>(indices_[0]), 3);
        for (int i = 1; i < 16; ++i) bits.put(static_cast<uint32_t>(indices_[i]), 4);
    }

private:
    struct End {
        int value7[4];
        int pBit;
    };

    int channel(int end, int c) const { return (ends_[end].value7[c] << 1) | ends_[end].pBit; }

    // The 7-bit values and shared p-bit closest to a colour.
    static End quantise(const int colour[4]) {
        End best{};
        int bestError = 1 << 30;
        for (int p = 0; p < 2; ++p) {
            End candidate{};
            candidate.pBit = p;
            int error = 0;
            for (int c = 0; c < 4; ++c) {
                int v = (colour[c] - p + 1) >> 1;
                v = v < 0 ? 0 : v > 127 ? 127 : v;
                candidate.value7[c] = v;
                const int d = ((v << 1) | p) - colour[c];
                error += d * d;
            }
            if (error < bestError) bestError = error, best = candidate;
        }
        return best;
    }

    End ends_[2];
    int indices_[16];
    BlockPixels decoded_;
};

// Mode 5: an RGB line with 7-bit ends and an alpha line with 8-bit ends, each with its
// own 4 steps. Best where alpha varies apart from the colour.
class Mode5 {
public:
    explicit Mode5(const BlockPixels& pixels) {
        int low[4], high[4];
        ColourLine(pixels, 3).ends(low, high);
        int alphaLow = 255, alphaHigh = 0;
        for (const Rgba& p : pixels) {
            alphaLow = std::min<int>(alphaLow, p.a);
            alphaHigh = std::max<int>(alphaHigh, p.a);
        }
        for (int c = 0; c < 3; ++c) {
            colour7_[0][c] = low[c] >> 1;
            colour7_[1][c] = high[c] >> 1;
        }
        alpha_[0] = alphaLow, alpha_[1] = alphaHigh;

        Rgba palette[4];
        int alphaPalette[4];
        for (int i = 0; i < 4; ++i) {
            for (int c = 0; c < 3; ++c) palette[i].set(c, interpolate(expand7(0, c), expand7(1, c), kWeights2[i]));
            palette[i].a = 255;
            alphaPalette[i] = interpolate(alpha_[0], alpha_[1], kWeights2[i]);
        }
        nearestEntries(pixels, palette, 4, 3, colourIndices_);
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            for (int k = 1; k < 4; ++k) {
                if (std::abs(alphaPalette[k] - pixels[i].a) < std::abs(alphaPalette[best] - pixels[i].a)) best = k;
            }
            alphaIndices_[i] = best;
            decoded_[i] = palette[colourIndices_[i]];
            decoded_[i].a = static_cast<uint8_t>(alphaPalette[best]);
        }
        if (colourIndices_[0] >= 2) {
            std::swap(colour7_[0], colour7_[1]);
            for (int& index : colourIndices_) index = 3 - index;
        }
        if (alphaIndices_[0] >= 2) {
            std::swap(alpha_[0], alpha_[1]);
            for (int& index : alphaIndices_) index = 3 - index;
        }
    }

    const BlockPixels& decoded() const { return decoded_; }

    void write(uint8_t* out) const {
        BlockBitWriter bits(out);
        bits.put(1u << 5, 6);
        bits.put(0, 2);  // no channel rotation
        for (int c = 0; c < 3; ++c) {
            bits.put(static_cast<uint32_t>(colour7_[0][c]), 7);
            bits.put(static_cast<uint32_t>(colour7_[1][c]), 7);
        }
        bits.put(static_cast<uint32_t>(alpha_[0]), 8);
        bits.put(static_cast<uint32_t>(alpha_[1]), 8);
        putIndices(bits, colourIndices_);
        putIndices(bits, alphaIndices_);
    }

private:
    static void putIndices(BlockBitWriter& bits, const int indices[16]) {
        bits.put(static_cast<uint32_t>(indices[0]), 1);
        for (int i = 1; i < 16; ++i) bits.put(static_cast<uint32_t>(indices[i]), 2);
    }
    int expand7(int end, int c) const { return (colour7_[end][c] << 1) | (colour7_[end][c] >> 6); }

    int colour7_[2][3];
    int alpha_[2];
    int colourIndices_[16];
    int alphaIndices_[16];
    BlockPixels decoded_;
};

}  // namespace

void Bc7BlockEncoder::encode(const BlockPixels& pixels, uint8_t* out) {
    const Mode6 joint(pixels);
    const int jointError = squaredError(pixels, joint.decoded());
    if (jointError == 0) {
        joint.write(out);
        return;
    }
    const Mode5 separate(pixels);
    if (squaredError(pixels, separate.decoded()) < jointError) {
        separate.write(out);
    } else {
        joint.write(out);
    }
}

}  // namespace kite::basis
