#include "transcoder/PvrtcEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kite::basis {

namespace {

// Every texel reads the colours of a 2 x 2 neighbourhood of blocks, so the format keeps
// at least two blocks a side even for pictures smaller than that.
constexpr uint32_t kSmallestSide = 8;

bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint32_t storedSide(uint32_t side) { return side < kSmallestSide ? kSmallestSide : side; }

// Blocks lie in Z order so that the four a texel needs sit close together in memory.
// The interleave (y in the lower bit of each pair) runs over as many bits as the
// shorter side needs; the longer side's remaining bits go on top.
uint32_t blockOffset(uint32_t x, uint32_t y, uint32_t blocksWide, uint32_t blocksHigh) {
    const uint32_t shorter = std::min(blocksWide, blocksHigh);
    uint32_t offset = 0, shift = 0;
    for (uint32_t mask = 1; mask < shorter; mask <<= 1, ++shift) offset |= ((y & mask) | ((x & mask) << 1)) << shift;
    return offset | (((x | y) >> shift) << (2 * shift));
}

// Narrow channels are widened to 5 bits by repeating their top bits, as the hardware
// does before it interpolates.
int widen(int value, int bits) {
    return bits == 5 ? value : bits == 4 ? (value << 1) | (value >> 3) : (value << 2) | (value >> 1);
}

// One block colour widened for interpolation: red, green and blue on 5 bits, alpha on 4.
struct Colour {
    int c[4];
};

// `field` is the colour's half of the upper word, its top bit the opacity flag. Colour
// A has one blue bit less than colour B because bit 0 beside it is the mode flag; the
// translucent forms give up a bit of each channel for 3 bits of alpha.
Colour unpackColour(int field, bool isB) {
    if (field & 0x8000) {
        const int blue = isB ? field & 31 : widen((field >> 1) & 15, 4);
        return {{(field >> 10) & 31, (field >> 5) & 31, blue, 15}};
    }
    const int blue = isB ? widen(field & 15, 4) : widen((field >> 1) & 7, 3);
    return {{widen((field >> 8) & 15, 4), widen((field >> 4) & 15, 4), blue, ((field >> 12) & 7) << 1}};
}

// The 8-bit value a widened channel decodes to where all four neighbours agree.
int channelLevel(int widened, int channel) {
    return channel < 3 ? (widened << 3) | (widened >> 2) : widened * 17;
}

// The four blocks whose colours a texel blends, and their weights out of 16.
struct Taps {
    uint32_t block[4];
    int weight[4];
};

// Colour samples sit at the centre of their block, so texel (x, y) falls between the
// samples of the blocks at floor((x - 2) / 4) and the next, wrapping round the edges.
Taps tapsAt(uint32_t x, uint32_t y, uint32_t blocksWide, uint32_t blocksHigh) {
    const uint32_t tx = x + 4 * blocksWide - 2, ty = y + 4 * blocksHigh - 2;
    const uint32_t x0 = (tx >> 2) & (blocksWide - 1), x1 = (x0 + 1) & (blocksWide - 1);
    const uint32_t y0 = (ty >> 2) & (blocksHigh - 1), y1 = (y0 + 1) & (blocksHigh - 1);
    const int xr = static_cast<int>(tx & 3), yr = static_cast<int>(ty & 3);
    return {{y0 * blocksWide + x0, y0 * blocksWide + x1, y1 * blocksWide + x0, y1 * blocksWide + x1},
            {(4 - xr) * (4 - yr), xr * (4 - yr), (4 - xr) * yr, xr * yr}};
}

// Bilinear upscale of one of the two low-resolution images at a texel, to 8 bits.
void upscaled(const std::vector<Colour>& colours, const Taps& taps, int out[4]) {
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) sum += taps.weight[k] * colours[taps.block[k]].c[c];
        out[c] = c < 3 ? (sum >> 1) + (sum >> 6) : sum + (sum >> 4);
    }
}

int blend(int a, int b, int weight) { return (a * (8 - weight) + b * weight) >> 3; }

// Eighths of colour B for each modulation value, in the standard and punch-through modes.
constexpr int kStandardWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThroughWeights[4] = {0, 4, 4, 8};
constexpr float kWeightFractions[4] = {0.0f, 0.375f, 0.625f, 1.0f};

void putLittleEndian(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getLittleEndian(const uint8_t* in) {
    return in[0] | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

// For each bit depth 3..5, the code whose widened level lies nearest each 8-bit value.
struct NearestCodes {
    uint8_t code[3][256];
};

const NearestCodes& nearestCodes() {
    static const NearestCodes table = [] {
        NearestCodes t{};
        for (int bits = 3; bits <= 5; ++bits) {
            for (int value = 0; value < 256; ++value) {
                int best = 0, bestDistance = 1 << 30;
                for (int code = 0; code < (1 << bits); ++code) {
                    const int distance = std::abs(channelLevel(widen(code, bits), 0) - value);
                    if (distance < bestDistance) best = code, bestDistance = distance;
                }
                t.code[bits - 3][value] = static_cast<uint8_t>(best);
            }
        }
        return t;
    }();
    return table;
}

int toByte(float value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

// A translucent colour's alpha tops out at 238 (3 bits, widened with a zero), so
// anything nearer 255 than that is better served by the opaque form and its extra
// colour bit.
constexpr float kOpaqueFrom = (238.0f + 255.0f) / 2;

// How a channel value becomes a code: to the nearest level, or to the nearest level
// at or below (above) it, so that a pair of colours can be made to bracket a value
// that neither can hit and the modulation can reach it by blending.
enum class Rounding { Nearest, Down, Up };

int codeFor(float value, int bits, Rounding rounding) {
    const int v = toByte(value), code = nearestCodes().code[bits - 3][v];
    const int level = channelLevel(widen(code, bits), 0);
    if (rounding == Rounding::Down && level > v && code > 0) return code - 1;
    if (rounding == Rounding::Up && level < v && code < (1 << bits) - 1) return code + 1;
    return code;
}

int packColour(const float value[4], bool isB, bool mayBeTranslucent, const Rounding rounding[3],
               Rounding alphaRounding = Rounding::Nearest) {
    auto code = [&](int channel, int bits) { return codeFor(value[channel], bits, rounding[channel]); };
    if (!mayBeTranslucent || value[3] >= kOpaqueFrom) {
        const int blue = isB ? code(2, 5) : code(2, 4) << 1;
        return 0x8000 | code(0, 5) << 10 | code(1, 5) << 5 | blue;
    }
    const float steps = value[3] / 34.0f;
    const float rounded = alphaRounding == Rounding::Down ? std::floor(steps)
                          : alphaRounding == Rounding::Up ? std::ceil(steps)
                                                          : std::round(steps);
    const int alpha = std::clamp(static_cast<int>(rounded), 0, 7);
    const int blue = isB ? code(2, 4) : code(2, 3) << 1;
    return alpha << 12 | code(0, 4) << 8 | code(1, 4) << 4 | blue;
}

// Encodes a whole (padded) picture. The two low-resolution images are kept as floats
// at full resolution, so each block's colours can be refitted against the texels they
// reach with the neighbours' contributions already in place.
class PictureEncoder {
public:
    PictureEncoder(std::vector<uint8_t> pixels, uint32_t width, uint32_t height, bool withAlpha)
        : target_(std::move(pixels)),
          width_(width),
          height_(height),
          blocksWide_(width / 4),
          blocksHigh_(height / 4),
          channels_(withAlpha ? 4 : 3),
          withAlpha_(withAlpha),
          blocks_(blocksWide_ * blocksHigh_),
          imageA_(size_t{width} * height * 4),
          imageB_(size_t{width} * height * 4),
          modulation_(size_t{width} * height) {}

    void encode(uint8_t* out) {
        for (uint32_t by = 0; by < blocksHigh_; ++by) {
            for (uint32_t bx = 0; bx < blocksWide_; ++bx) startBlock(bx, by);
        }
        buildImages();
        // Three refits take most of what the least-squares steps can give; more passes
        // gain little on the pictures measured.
        for (int pass = 0; pass < 3; ++pass) {
            chooseModulation();
            for (uint32_t by = 0; by < blocksHigh_; ++by) {
                for (uint32_t bx = 0; bx < blocksWide_; ++bx) refitBlock(bx, by);
            }
        }
        write(out);
    }

private:
    struct Block {
        float a[4], b[4];  // the colours as they decode, on the 0..255 scale
        int fieldA, fieldB;
    };

    const uint8_t* targetAt(uint32_t x, uint32_t y) const { return &target_[(size_t{y} * width_ + x) * 4]; }

    // Quantises a pair of colours; `bracket` rounds them away from each other, channel
    // by channel, so that each channel's range between them still covers the wanted one.
    Block quantised(const float a[4], const float b[4], bool bracket) const {
        Rounding roundA[3], roundB[3];
        for (int c = 0; c < 3; ++c) {
            const bool rising = a[c] <= b[c];
            roundA[c] = !bracket ? Rounding::Nearest : rising ? Rounding::Down : Rounding::Up;
            roundB[c] = !bracket ? Rounding::Nearest : rising ? Rounding::Up : Rounding::Down;
        }
        Block block;
        block.fieldA = packColour(a, false, withAlpha_, roundA);
        block.fieldB = packColour(b, true, withAlpha_, roundB);
        const Colour ca = unpackColour(block.fieldA, false), cb = unpackColour(block.fieldB, true);
        for (int c = 0; c < 4; ++c) {
            block.a[c] = static_cast<float>(channelLevel(ca.c[c], c));
            block.b[c] = static_cast<float>(channelLevel(cb.c[c], c));
        }
        return block;
    }

    // Visits the texels one block's colours reach (7 x 7 round its centre, wrapping),
    // with the share of the block in each.
    template <typename Visit>
    void forReach(uint32_t bx, uint32_t by, Visit visit) const {
        const uint32_t cx = bx * 4 + 2, cy = by * 4 + 2;
        for (int dy = -3; dy <= 3; ++dy) {
            const uint32_t y = (cy + height_ + dy) & (height_ - 1);
            for (int dx = -3; dx <= 3; ++dx) {
                const uint32_t x = (cx + width_ + dx) & (width_ - 1);
                visit(size_t{y} * width_ + x, static_cast<float>((4 - std::abs(dx)) * (4 - std::abs(dy))) / 16);
            }
        }
    }

    // First guess: the ends of the texels the block reaches along their principal axis,
    // the darker end as colour A so that neighbouring blocks interpolate like with like.
    // Taking the whole reach rather than the block's own texels lets a texel between
    // two very different blocks still find its colour between their two pairs.
    void startBlock(uint32_t bx, uint32_t by) {
        float mean[4] = {}, pixels[49][4];
        int n = 0;
        forReach(bx, by, [&](size_t i, float) {
            for (int c = 0; c < 4; ++c) pixels[n][c] = c < channels_ ? target_[i * 4 + c] : 255.0f;
            for (int c = 0; c < 4; ++c) mean[c] += pixels[n][c] / 49;
            ++n;
        });
        float cov[4][4] = {};
        for (const auto& p : pixels) {
            for (int i = 0; i < channels_; ++i) {
                for (int j = 0; j < channels_; ++j) cov[i][j] += (p[i] - mean[i]) * (p[j] - mean[j]);
            }
        }
        int widest = 0;
        for (int c = 1; c < channels_; ++c) {
            if (cov[c][c] > cov[widest][widest]) widest = c;
        }
        float axis[4] = {};
        for (int c = 0; c < channels_; ++c) axis[c] = cov[c][widest];
        for (int step = 0; step < 8; ++step) {
            float next[4] = {}, length = 0;
            for (int i = 0; i < channels_; ++i) {
                for (int j = 0; j < channels_; ++j) next[i] += cov[i][j] * axis[j];
                length += next[i] * next[i];
            }
            if (length <= 1e-12f) break;
            length = std::sqrt(length);
            for (int c = 0; c < channels_; ++c) axis[c] = next[c] / length;
        }
        float total = 0;
        for (int c = 0; c < channels_; ++c) total += axis[c];
        if (total < 0) {
            for (float& a : axis) a = -a;
        }
        float low = 0, high = 0;
        for (const auto& p : pixels) {
            float t = 0;
            for (int c = 0; c < channels_; ++c) t += (p[c] - mean[c]) * axis[c];
            low = std::min(low, t), high = std::max(high, t);
        }
        float a[4], b[4];
        for (int c = 0; c < 4; ++c) {
            a[c] = std::clamp(mean[c] + low * axis[c], 0.0f, 255.0f);
            b[c] = std::clamp(mean[c] + high * axis[c], 0.0f, 255.0f);
        }
        blocks_[by * blocksWide_ + bx] = quantised(a, b, false);
    }

    void buildImages() {
        for (uint32_t y = 0; y < height_; ++y) {
            for (uint32_t x = 0; x < width_; ++x) {
                const Taps taps = tapsAt(x, y, blocksWide_, blocksHigh_);
                float* a = &imageA_[(size_t{y} * width_ + x) * 4];
                float* b = &imageB_[(size_t{y} * width_ + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    a[c] = b[c] = 0;
                    for (int k = 0; k < 4; ++k) {
                        const float w = static_cast<float>(taps.weight[k]) / 16;
                        a[c] += w * blocks_[taps.block[k]].a[c];
                        b[c] += w * blocks_[taps.block[k]].b[c];
                    }
                }
            }
        }
    }

    // The error of a blend is quadratic in its weight, so the best of the four weights
    // is the one nearest the unconstrained optimum.
    void chooseModulation() {
        for (size_t i = 0; i < modulation_.size(); ++i) {
            const uint8_t* t = &target_[i * 4];
            const float *a = &imageA_[i * 4], *b = &imageB_[i * 4];
            float along = 0, span = 0;
            for (int c = 0; c < channels_; ++c) {
                const float d = b[c] - a[c];
                along += (t[c] - a[c]) * d, span += d * d;
            }
            const float w = span > 0 ? along / span : 0;
            modulation_[i] = w < 0.1875f ? 0 : w < 0.5f ? 1 : w < 0.8125f ? 2 : 3;
        }
    }

    // Least squares for one block's two colours over the texels they reach, with
    // everything else held fixed; a small pull towards the current colours keeps the
    // system solvable when every texel uses the same weight. Of the solution rounded
    // to the nearest codes and rounded outwards, the better is kept if it beats what the
    // block has, so a pass never makes the picture worse.
    void refitBlock(uint32_t bx, uint32_t by) {
        Block& block = blocks_[by * blocksWide_ + bx];
        float suu = 0, suv = 0, svv = 0, sur[4] = {}, svr[4] = {};
        forReach(bx, by, [&](size_t i, float f) {
            const float w = kWeightFractions[modulation_[i]];
            const float u = f * (1 - w), v = f * w;
            suu += u * u, suv += u * v, svv += v * v;
            const uint8_t* t = &target_[i * 4];
            const float *a = &imageA_[i * 4], *b = &imageB_[i * 4];
            for (int c = 0; c < channels_; ++c) {
                const float rest = t[c] - ((1 - w) * a[c] + w * b[c]) + u * block.a[c] + v * block.b[c];
                sur[c] += u * rest, svr[c] += v * rest;
            }
        });
        constexpr float kPull = 0.02f;
        suu += kPull, svv += kPull;
        const float det = suu * svv - suv * suv;
        float a[4] = {255, 255, 255, 255}, b[4] = {255, 255, 255, 255};
        for (int c = 0; c < channels_; ++c) {
            const float ra = sur[c] + kPull * block.a[c], rb = svr[c] + kPull * block.b[c];
            a[c] = std::clamp((ra * svv - suv * rb) / det, 0.0f, 255.0f);
            b[c] = std::clamp((suu * rb - suv * ra) / det, 0.0f, 255.0f);
        }
        const Block candidates[2] = {quantised(a, b, false), quantised(a, b, true)};
        auto unchanged = [&](const Block& c) { return c.fieldA == block.fieldA && c.fieldB == block.fieldB; };
        if (unchanged(candidates[0]) && unchanged(candidates[1])) return;
        float deltaA[2][4], deltaB[2][4], error[3] = {};
        for (int k = 0; k < 2; ++k) {
            for (int c = 0; c < 4; ++c) {
                deltaA[k][c] = candidates[k].a[c] - block.a[c], deltaB[k][c] = candidates[k].b[c] - block.b[c];
            }
        }
        forReach(bx, by, [&](size_t i, float f) {
            const float w = kWeightFractions[modulation_[i]];
            const uint8_t* t = &target_[i * 4];
            const float *a = &imageA_[i * 4], *b = &imageB_[i * 4];
            for (int c = 0; c < channels_; ++c) {
                const float e = t[c] - ((1 - w) * a[c] + w * b[c]);
                error[0] += e * e;
                for (int k = 0; k < 2; ++k) {
                    const float d = e - f * ((1 - w) * deltaA[k][c] + w * deltaB[k][c]);
                    error[k + 1] += d * d;
                }
            }
        });
        const int best = error[1] <= error[2] ? 0 : 1;
        if (error[best + 1] >= error[0]) return;
        block = candidates[best];
        forReach(bx, by, [&](size_t i, float f) {
            for (int c = 0; c < 4; ++c) {
                imageA_[i * 4 + c] += f * deltaA[best][c], imageB_[i * 4 + c] += f * deltaB[best][c];
            }
        });
    }

    // The last modulation choice uses the exact integer upscale the hardware does, so
    // rounding in it is accounted for.
    void write(uint8_t* out) const {
        std::vector<Colour> coloursA(blocks_.size()), coloursB(blocks_.size());
        for (size_t i = 0; i < blocks_.size(); ++i) {
            coloursA[i] = unpackColour(blocks_[i].fieldA, false);
            coloursB[i] = unpackColour(blocks_[i].fieldB, true);
        }
        for (uint32_t by = 0; by < blocksHigh_; ++by) {
            for (uint32_t bx = 0; bx < blocksWide_; ++bx) {
                uint32_t bits = 0;
                for (int i = 0; i < 16; ++i) {
                    const uint32_t x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                    const Taps taps = tapsAt(x, y, blocksWide_, blocksHigh_);
                    int a[4], b[4];
                    upscaled(coloursA, taps, a);
                    upscaled(coloursB, taps, b);
                    const uint8_t* t = targetAt(x, y);
                    int best = 0, bestError = 1 << 30;
                    for (int m = 0; m < 4; ++m) {
                        int error = 0;
                        for (int c = 0; c < channels_; ++c) {
                            const int d = t[c] - blend(a[c], b[c], kStandardWeights[m]);
                            error += d * d;
                        }
                        if (error < bestError) best = m, bestError = error;
                    }
                    bits |= static_cast<uint32_t>(best) << (2 * i);
                }
                const Block& block = blocks_[by * blocksWide_ + bx];
                uint8_t* word = out + size_t{blockOffset(bx, by, blocksWide_, blocksHigh_)} * 8;
                putLittleEndian(word, bits);
                // Mode flag (bit 0) left clear: standard modulation throughout.
                putLittleEndian(word + 4, static_cast<uint32_t>(block.fieldB) << 16 | static_cast<uint32_t>(block.fieldA));
            }
        }
    }

    std::vector<uint8_t> target_;
    uint32_t width_, height_, blocksWide_, blocksHigh_;
    int channels_;
    bool withAlpha_;
    std::vector<Block> blocks_;
    std::vector<float> imageA_, imageB_;
    std::vector<uint8_t> modulation_;
};

}  // namespace

size_t PvrtcEncoder::encodedSize(uint32_t width, uint32_t height) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return 0;
    return size_t{storedSide(width)} * storedSide(height) / 2;
}

bool PvrtcEncoder::encode(const uint8_t* rgba, uint32_t width, uint32_t height, bool withAlpha, uint8_t* out,
                          size_t outSize) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || outSize < encodedSize(width, height)) return false;
    const uint32_t storedWidth = storedSide(width), storedHeight = storedSide(height);
    // A small picture is mirrored to fill the padding: the upscale wraps round the
    // edges, and a mirror continues the picture smoothly across both its own edge and
    // the wrap back to the start, where plain repetition would put a step.
    auto mirrored = [](uint32_t at, uint32_t side) {
        const uint32_t m = at % (2 * side);
        return m < side ? m : 2 * side - 1 - m;
    };
    std::vector<uint8_t> pixels(size_t{storedWidth} * storedHeight * 4);
    for (uint32_t y = 0; y < storedHeight; ++y) {
        for (uint32_t x = 0; x < storedWidth; ++x) {
            const uint8_t* from = rgba + (size_t{mirrored(y, height)} * width + mirrored(x, width)) * 4;
            uint8_t* to = &pixels[(size_t{y} * storedWidth + x) * 4];
            std::copy(from, from + 4, to);
            if (!withAlpha) to[3] = 255;
        }
    }
    PictureEncoder(std::move(pixels), storedWidth, storedHeight, withAlpha).encode(out);
    return true;
}

namespace {

// Texel rows are walked with each block column's colours already blended vertically
// for the row (on 16 bits a channel, four channels a column) and then spread along it:
// the same integer sums as upscaled(). The texels 4k + 2 to 4k + 5 lie between the
// samples of block columns k and k + 1, so each column pair gives four texels at once;
// the last four run past the row's end and wrap round to its first two texels.
class EndsModulator {
public:
    // Four channels a block, as unpackColour() widens them, blocks in raster order.
    EndsModulator(std::vector<int16_t> a, std::vector<int16_t> b, uint32_t width, uint32_t height)
        : width_(width), blocksWide_(width / 4), blocksHigh_(height / 4), a_(std::move(a)), b_(std::move(b)),
          rowA_(size_t{blocksWide_ + 1} * 4), rowB_(size_t{blocksWide_ + 1} * 4), modulation_(width + 4) {}

    // The modulation value whose blend lies nearest each texel of row y: the texel's
    // position along the line from A to B, in eighths, against the midpoints between
    // the weights 0, 3, 5 and 8.
    template <int Channels>
    const uint8_t* modulateRow(uint32_t y, const uint8_t* texels) {
        blendRows(y);
        // The wrapped last four texels, gathered so that every column reads four in a row.
        uint8_t wrapped[16];
        std::memcpy(wrapped, texels + (width_ - 2) * 4, 8);
        std::memcpy(wrapped + 8, texels, 8);
        for (uint32_t k = 0; k < blocksWide_; ++k) {
            const uint8_t* four = k + 1 < blocksWide_ ? texels + (4 * k + 2) * 4 : wrapped;
            modulateFour<Channels>(k, four, &modulation_[4 * k + 2]);
        }
        modulation_[0] = modulation_[width_];
        modulation_[1] = modulation_[width_ + 1];
        return modulation_.data();
    }

private:
    void blendRows(uint32_t y) {
        const uint32_t ty = y + 4 * blocksHigh_ - 2;
        const uint32_t y0 = (ty >> 2) & (blocksHigh_ - 1), y1 = (y0 + 1) & (blocksHigh_ - 1);
        const int yr = static_cast<int>(ty & 3);
        const size_t count = size_t{blocksWide_} * 4;
        const int16_t *a0 = &a_[y0 * count], *a1 = &a_[y1 * count], *b0 = &b_[y0 * count], *b1 = &b_[y1 * count];
        for (size_t i = 0; i < count; ++i) {
            rowA_[i] = static_cast<int16_t>((4 - yr) * a0[i] + yr * a1[i]);
            rowB_[i] = static_cast<int16_t>((4 - yr) * b0[i] + yr * b1[i]);
        }
        std::copy(rowA_.begin(), rowA_.begin() + 4, rowA_.begin() + count);
        std::copy(rowB_.begin(), rowB_.begin() + 4, rowB_.begin() + count);
    }

#if defined(__SSE2__)
    // Two texels of four channels a vector. The colour channels of a sum s widen to
    // (s >> 1) + (s >> 6) and alpha to s + (s >> 4); alpha is doubled and doubled again
    // on the way, so that one shift serves all four lanes of each term.
    template <int Channels>
    static void upscaleFour(const int16_t* column, __m128i& texels01, __m128i& texels23) {
        const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column));
        const __m128i right = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + 4));
        const __m128i both = _mm_unpacklo_epi64(left, left);
        const __m128i step = _mm_sub_epi16(_mm_unpacklo_epi64(right, right), both);
        const __m128i sums01 = _mm_add_epi16(_mm_slli_epi16(both, 2), _mm_slli_si128(step, 8));
        const __m128i sums23 = _mm_add_epi16(sums01, _mm_add_epi16(step, step));
        auto widen = [](__m128i sums) {
            if (Channels == 4) {
                const __m128i doubleAlpha = _mm_setr_epi16(1, 1, 1, 2, 1, 1, 1, 2);
                const __m128i once = _mm_mullo_epi16(sums, doubleAlpha);
                return _mm_add_epi16(_mm_srli_epi16(once, 1), _mm_srli_epi16(_mm_mullo_epi16(once, doubleAlpha), 6));
            }
            return _mm_add_epi16(_mm_srli_epi16(sums, 1), _mm_srli_epi16(sums, 6));
        };
        texels01 = widen(sums01);
        texels23 = widen(sums23);
    }

    // Adds each texel's two pairs of channel products: four texels' sums.
    static __m128i sumPairs(__m128i products01, __m128i products23) {
        const __m128 p01 = _mm_castsi128_ps(products01), p23 = _mm_castsi128_ps(products23);
        return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1))));
    }

    template <int Channels>
    void modulateFour(uint32_t k, const uint8_t* four, uint8_t* out) const {
        __m128i a01, a23, b01, b23;
        upscaleFour<Channels>(&rowA_[4 * k], a01, a23);
        upscaleFour<Channels>(&rowB_[4 * k], b01, b23);
        const __m128i used = Channels == 4 ? _mm_set1_epi16(-1) : _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        const __m128i d01 = _mm_and_si128(_mm_sub_epi16(b01, a01), used);
        const __m128i d23 = _mm_and_si128(_mm_sub_epi16(b23, a23), used);
        const __m128i zero = _mm_setzero_si128();
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(four));
        const __m128i e01 = _mm_sub_epi16(_mm_unpacklo_epi8(t, zero), a01);
        const __m128i e23 = _mm_sub_epi16(_mm_unpackhi_epi8(t, zero), a23);
        // Twice the eighths, so that the midpoints are whole numbers.
        const __m128i along = _mm_slli_epi32(sumPairs(_mm_madd_epi16(e01, d01), _mm_madd_epi16(e23, d23)), 4);
        const __m128i span = sumPairs(_mm_madd_epi16(d01, d01), _mm_madd_epi16(d23, d23));
        const __m128i span3 = _mm_add_epi32(span, _mm_add_epi32(span, span));
        const __m128i span8 = _mm_slli_epi32(span, 3);
        const __m128i span13 = _mm_add_epi32(span8, _mm_add_epi32(_mm_slli_epi32(span, 2), span));
        // Each comparison that fails takes one off the highest value.
        __m128i m = _mm_set1_epi32(3);
        m = _mm_add_epi32(m, _mm_cmpgt_epi32(span3, along));
        m = _mm_add_epi32(m, _mm_cmpgt_epi32(span8, along));
        m = _mm_add_epi32(m, _mm_cmpgt_epi32(span13, along));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(m, m), zero);
        const int bytes = _mm_cvtsi128_si32(packed);
        std::memcpy(out, &bytes, 4);
    }
#else
    static int widened(int sum, int channel) { return channel < 3 ? (sum >> 1) + (sum >> 6) : sum + (sum >> 4); }

    template <int Channels>
    void modulateFour(uint32_t k, const uint8_t* four, uint8_t* out) const {
        const int16_t *leftA = &rowA_[4 * k], *leftB = &rowB_[4 * k];
        for (int j = 0; j < 4; ++j) {
            int along = 0, span = 0;
            for (int c = 0; c < Channels; ++c) {
                const int a = widened(4 * leftA[c] + j * (leftA[c + 4] - leftA[c]), c);
                const int d = widened(4 * leftB[c] + j * (leftB[c + 4] - leftB[c]), c) - a;
                along += (four[j * 4 + c] - a) * d, span += d * d;
            }
            along *= 16;  // twice the eighths, so that the midpoints are whole numbers
            out[j] = static_cast<uint8_t>((along >= 3 * span) + (along >= 8 * span) + (along >= 13 * span));
        }
    }
#endif

    uint32_t width_, blocksWide_, blocksHigh_;
    std::vector<int16_t> a_, b_;
    std::vector<int16_t> rowA_, rowB_;
    std::vector<uint8_t> modulation_;
};

}  // namespace

bool PvrtcEncoder::encodeWithEnds(const uint8_t* rgba, const uint8_t* ends, uint32_t width, uint32_t height,
                                  bool withAlpha, uint8_t* out, size_t outSize) {
    const size_t rowBytes = size_t{width} * 4;
    return encodeWithEnds([&](uint32_t y) { return rgba + y * rowBytes; }, ends, width, height, withAlpha, out,
                          outSize);
}

bool PvrtcEncoder::encodeWithEnds(const TexelRows& rows, const uint8_t* ends, uint32_t width, uint32_t height,
                                  bool withAlpha, uint8_t* out, size_t outSize) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width < kSmallestSide || height < kSmallestSide ||
        outSize < encodedSize(width, height))
        return false;
    const uint32_t blocksWide = width / 4, blocksHigh = height / 4;
    const size_t blockCount = size_t{blocksWide} * blocksHigh;
    // Z order interleaves the bits of the two block coordinates, so a block's place is
    // that of its column in the first row joined with that of its row in the first column.
    std::vector<uint32_t> columnOffset(blocksWide), rowOffset(blocksHigh);
    for (uint32_t bx = 0; bx < blocksWide; ++bx) columnOffset[bx] = blockOffset(bx, 0, blocksWide, blocksHigh);
    for (uint32_t by = 0; by < blocksHigh; ++by) rowOffset[by] = blockOffset(0, by, blocksWide, blocksHigh);
    auto wordAt = [&](size_t block) {
        return out + size_t{columnOffset[block % blocksWide] | rowOffset[block / blocksWide]} * 8;
    };
    // Colour A rounds down and B up, so the pair still spans every texel between them.
    std::vector<int16_t> coloursA(blockCount * 4), coloursB(blockCount * 4);
    // Transcoded blocks share their ends often, and packing them is the slow part of a
    // block here: the last packing of each of a few thousand ends is kept.
    constexpr int kCacheBits = 12;
    std::vector<uint64_t> cachedEnds(size_t{1} << kCacheBits, ~uint64_t{0});
    std::vector<uint32_t> cachedFields(size_t{1} << kCacheBits);
    for (size_t i = 0; i < blockCount; ++i) {
        uint64_t key;
        std::memcpy(&key, &ends[i * 8], 8);
        const size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kCacheBits));
        if (cachedEnds[slot] != key) {
            float low[4], high[4];
            for (int c = 0; c < 4; ++c) {
                low[c] = c < 3 || withAlpha ? ends[i * 8 + c] : 255.0f;
                high[c] = c < 3 || withAlpha ? ends[i * 8 + 4 + c] : 255.0f;
            }
            // A channel the block holds flat is best kept at its nearest level.
            Rounding roundA[4], roundB[4];
            for (int c = 0; c < 4; ++c) {
                roundA[c] = low[c] == high[c] ? Rounding::Nearest : Rounding::Down;
                roundB[c] = low[c] == high[c] ? Rounding::Nearest : Rounding::Up;
            }
            const int fieldA = packColour(low, false, withAlpha, roundA, roundA[3]);
            const int fieldB = packColour(high, true, withAlpha, roundB, roundB[3]);
            cachedEnds[slot] = key;
            cachedFields[slot] = static_cast<uint32_t>(fieldB) << 16 | static_cast<uint32_t>(fieldA);
        }
        const uint32_t fields = cachedFields[slot];
        const Colour a = unpackColour(static_cast<int>(fields & 0xFFFF), false);
        const Colour b = unpackColour(static_cast<int>(fields >> 16), true);
        for (int c = 0; c < 4; ++c) {
            coloursA[i * 4 + c] = static_cast<int16_t>(a.c[c]), coloursB[i * 4 + c] = static_cast<int16_t>(b.c[c]);
        }
        putLittleEndian(wordAt(i) + 4, fields);
    }
    EndsModulator modulator(std::move(coloursA), std::move(coloursB), width, height);
    std::vector<uint32_t> modulation(blocksWide);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* texels = rows(y);
        const uint8_t* m = withAlpha ? modulator.modulateRow<4>(y, texels) : modulator.modulateRow<3>(y, texels);
        if ((y & 3) == 0) std::fill(modulation.begin(), modulation.end(), 0);
        const uint32_t shift = (y & 3) * 8;
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            const uint8_t* four = m + bx * 4;
            modulation[bx] |= static_cast<uint32_t>(four[0] | four[1] << 2 | four[2] << 4 | four[3] << 6) << shift;
        }
        if ((y & 3) != 3) continue;
        for (uint32_t bx = 0; bx < blocksWide; ++bx) putLittleEndian(wordAt(size_t{y / 4} * blocksWide + bx), modulation[bx]);
    }
    return true;
}

bool PvrtcEncoder::decode(const uint8_t* data, uint32_t width, uint32_t height, uint8_t* rgba) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return false;
    const uint32_t blocksWide = storedSide(width) / 4, blocksHigh = storedSide(height) / 4;
    std::vector<Colour> coloursA(size_t{blocksWide} * blocksHigh), coloursB(coloursA.size());
    std::vector<uint32_t> modulation(coloursA.size());
    std::vector<bool> punchThrough(coloursA.size());
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            const uint8_t* word = data + size_t{blockOffset(bx, by, blocksWide, blocksHigh)} * 8;
            const uint32_t colours = getLittleEndian(word + 4);
            const size_t i = size_t{by} * blocksWide + bx;
            modulation[i] = getLittleEndian(word);
            coloursA[i] = unpackColour(static_cast<int>(colours & 0xFFFF), false);
            coloursB[i] = unpackColour(static_cast<int>(colours >> 16), true);
            punchThrough[i] = (colours & 1) != 0;
        }
    }
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Taps taps = tapsAt(x, y, blocksWide, blocksHigh);
            int a[4], b[4];
            upscaled(coloursA, taps, a);
            upscaled(coloursB, taps, b);
            const size_t block = size_t{y / 4} * blocksWide + x / 4;
            const int m = (modulation[block] >> (2 * ((y & 3) * 4 + (x & 3)))) & 3;
            const int weight = punchThrough[block] ? kPunchThroughWeights[m] : kStandardWeights[m];
            uint8_t* p = rgba + (size_t{y} * width + x) * 4;
            for (int c = 0; c < 4; ++c) p[c] = static_cast<uint8_t>(blend(a[c], b[c], weight));
            if (punchThrough[block] && m == 2) p[3] = 0;
        }
    }
    return true;
}

}  // namespace kite::basis
