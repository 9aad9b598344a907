#include "transcoder/Bc7BlockEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "transcoder/Bc7Partitions.h"
#include "transcoder/BlockBitWriter.h"
#include "transcoder/ColourLine.h"

namespace kite::basis {

namespace {

constexpr int kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
constexpr int kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr int kWeights2[4] = {0, 21, 43, 64};

const int* weightsFor(int indexBits) { return indexBits == 2 ? kWeights2 : indexBits == 3 ? kWeights3 : kWeights4; }

int interpolate(int e0, int e1, int weight) { return ((64 - weight) * e0 + weight * e1 + 32) >> 6; }

// What each mode stores, in the order the fields appear in the block.
struct ModeLayout {
    int subsets;
    int partitionBits;
    int rotationBits;
    int selectionBits;  // index selection (mode 4)
    int colourBits;
    int alphaBits;
    int endpointPBits;  // one p-bit per end point
    int sharedPBits;    // one p-bit per subset
    int indexBits;
    int secondaryIndexBits;
};

constexpr ModeLayout kModes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

bool hasPBits(const ModeLayout& layout) { return layout.endpointPBits + layout.sharedPBits > 0; }

// A stored end-point field widened to 8 bits the way the decoder does: the top bits
// repeat into the low ones.
int expand(int value, int bits) {
    value <<= 8 - bits;
    return value | value >> bits;
}

// For each 8-bit target, the stored value of a `bits`-bit field (plus a fixed p-bit, or
// none) that decodes nearest to it, and what it decodes to. Built once: the search
// asks for it for every end point of every candidate.
struct EndpointGrid {
    uint8_t stored[256];
    uint8_t decoded[256];
};

const EndpointGrid& endpointGrid(int bits, int pBit) {
    using Grids = std::array<std::array<EndpointGrid, 3>, 5>;  // 4..8 bits; p-bit none, 0, 1
    static const Grids grids = [] {
        Grids built{};
        for (int b = 4; b <= 8; ++b) {
            for (int p = -1; p <= 1; ++p) {
                if (p >= 0 && b == 8) continue;
                EndpointGrid& grid = built[b - 4][p + 1];
                for (int target = 0; target < 256; ++target) {
                    int bestDistance = 1 << 30;
                    for (int v = 0; v < (1 << b); ++v) {
                        const int value = p < 0 ? expand(v, b) : expand(v << 1 | p, b + 1);
                        if (std::abs(value - target) < bestDistance) {
                            bestDistance = std::abs(value - target);
                            grid.stored[target] = static_cast<uint8_t>(v);
                            grid.decoded[target] = static_cast<uint8_t>(value);
                        }
                    }
                }
            }
        }
        return built;
    }();
    return grids[bits - 4][pBit + 1];
}

int toByte(float value) { return static_cast<int>(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

// Mode 6: one RGBA line, 7-bit ends with a p-bit each, 16 steps. Best where alpha
// follows the colour (or is opaque).
class Mode6 {
public:
    explicit Mode6(const BlockPixels& pixels) {
        int low[4], high[4];
        ColourLine(pixels, 4).ends(low, high);
        fit(pixels, low, high);
    }
    // With the line's ends already known.
    Mode6(const BlockPixels& pixels, const int low[4], const int high[4]) { fit(pixels, low, high); }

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
    void fit(const BlockPixels& pixels, const int low[4], const int high[4]) {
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

// The main axis of a covariance matrix, by power iteration from its widest channel
// (never at right angles to the axis, unlike a fixed start). Returns the variance
// along the axis.
float principalAxis(const float covariance[4][4], float axis[4]) {
    int widest = 0;
    for (int c = 1; c < 4; ++c) {
        if (covariance[c][c] > covariance[widest][widest]) widest = c;
    }
    for (int c = 0; c < 4; ++c) axis[c] = covariance[c][widest];
    float spread = 0.0f;
    for (int iteration = 0; iteration < 4; ++iteration) {
        float next[4] = {};
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) next[i] += covariance[i][j] * axis[j];
        }
        float length = 0.0f;
        for (float v : next) length += v * v;
        if (length < 1e-12f) break;
        const float scale = 1.0f / std::sqrt(length);
        spread = 0.0f;
        for (int c = 0; c < 4; ++c) {
            spread += axis[c] * next[c];
            axis[c] = next[c] * scale;
        }
    }
    float norm = 0.0f;
    for (int c = 0; c < 4; ++c) norm += axis[c] * axis[c];
    if (norm < 1e-12f) {
        for (int c = 0; c < 4; ++c) axis[c] = 0.5f;
        return 0.0f;
    }
    // The last step's Rayleigh quotient, of the axis before normalising.
    return spread;
}

// Sums over a set of texels from which its mean and covariance follow: count, the
// channel sums and the channel products (upper triangle), padded to 16 lanes. Whole
// numbers add exactly and vectorise well.
constexpr int kSumCount = 16;
constexpr int kProduct[4][4] = {{5, 6, 7, 8}, {6, 9, 10, 11}, {7, 10, 12, 13}, {8, 11, 13, 14}};

// How far the texels lie from their best straight line: the total variance less the
// variance along the main axis. Ranking shapes needs no exact axis, so the variance
// along it is taken from two multiplications by the covariance starting from its
// widest channel (a lower bound, close for the elongated sets that matter).
float lineResidual(const int32_t sums[kSumCount], int channels) {
    const int64_t n = sums[0];
    if (n == 0) return 0.0f;
    float covariance[4][4];
    float trace = 0.0f;
    int widest = 0;
    for (int i = 0; i < channels; ++i) {
        for (int j = i; j < channels; ++j) {
            const int64_t scaled = n * sums[kProduct[i][j]] - int64_t{sums[1 + i]} * sums[1 + j];
            covariance[i][j] = covariance[j][i] = static_cast<float>(scaled) / static_cast<float>(n);
        }
        trace += covariance[i][i];
        if (covariance[i][i] > covariance[widest][widest]) widest = i;
    }
    if (trace < 1e-3f) return 0.0f;
    float once[4], twice[4];
    for (int i = 0; i < channels; ++i) once[i] = covariance[i][widest];
    float onceLength = 0.0f, alongAxis = 0.0f;
    for (int i = 0; i < channels; ++i) {
        twice[i] = 0.0f;
        for (int j = 0; j < channels; ++j) twice[i] += covariance[i][j] * once[j];
        onceLength += once[i] * once[i];
        alongAxis += once[i] * twice[i];
    }
    return std::max(0.0f, trace - alongAxis / onceLength);
}

// Ranks the shapes by the error of one straight line per subset, before any
// quantisation: the sums make that a few additions per texel, where encoding a shape
// costs a full fit, so only the best few are encoded.
class ShapeEstimator {
public:
    ShapeEstimator(const BlockPixels& pixels, int channels) : channels_(channels) {
        for (int i = 0; i < 16; ++i) {
            int32_t* row = texels_[i];
            row[0] = 1;
            for (int c = 0; c < 4; ++c) {
                const int v = c < channels ? pixels[i][c] : 0;
                row[1 + c] = v;
                for (int d = c; d < 4; ++d) row[kProduct[c][d]] = v * (d < channels ? pixels[i][d] : 0);
            }
            row[15] = 0;
            for (int k = 0; k < kSumCount; ++k) total_[k] += row[k];
        }
    }

    float estimate(const Bc7Shape& shape, int subsets) const {
        int32_t rest[kSumCount];
        std::memcpy(rest, total_, sizeof rest);
        float residual = 0.0f;
        for (int s = 1; s < subsets; ++s) {
            int32_t inSubset[kSumCount] = {};
            for (unsigned bits = shape.texels[s]; bits != 0; bits &= bits - 1) {
                const int32_t* row = texels_[__builtin_ctz(bits)];
                for (int k = 0; k < kSumCount; ++k) inSubset[k] += row[k];
            }
            for (int k = 0; k < kSumCount; ++k) rest[k] -= inSubset[k];
            residual += lineResidual(inSubset, channels_);
        }
        return residual + lineResidual(rest, channels_);
    }

private:
    int channels_;
    int32_t texels_[16][kSumCount];
    int32_t total_[kSumCount] = {};
};

// The shapes worth encoding in full, best estimate first.
constexpr int kMaxCandidates = 5;
struct Candidates {
    int partition[kMaxCandidates];
    int count = 0;
};

Candidates bestShapes(const ShapeEstimator& estimator, int subsets, int wanted, int hinted) {
    Candidates best;
    float estimates[kMaxCandidates];
    for (int p = 0; p < 64; ++p) {
        const float e = estimator.estimate(bc7Shape(subsets, p), subsets);
        if (best.count == wanted && e >= estimates[wanted - 1]) continue;
        int at = best.count < wanted ? best.count++ : wanted - 1;
        while (at > 0 && estimates[at - 1] > e) {
            estimates[at] = estimates[at - 1];
            best.partition[at] = best.partition[at - 1];
            --at;
        }
        estimates[at] = e;
        best.partition[at] = p;
    }
    if (hinted >= 0 && std::find(best.partition, best.partition + best.count, hinted) == best.partition + best.count) {
        best.partition[best.count++] = hinted;
    }
    return best;
}

// The BC7 shape that splits the block as `hint` does, the subsets possibly numbered
// differently; -1 if none does.
int matchingShape(const std::array<uint8_t, 16>& hint, int subsets) {
    for (int p = 0; p < 64; ++p) {
        const Bc7Shape& shape = bc7Shape(subsets, p);
        int renamed[3] = {-1, -1, -1};
        bool taken[3] = {};
        bool same = true;
        for (int i = 0; i < 16 && same; ++i) {
            const int h = hint[i];
            if (h >= subsets) return -1;
            const int s = shape.subsetOf[i];
            if (renamed[h] < 0) {
                same = !taken[s];
                renamed[h] = s;
                taken[s] = true;
            } else {
                same = renamed[h] == s;
            }
        }
        if (same) return p;
    }
    return -1;
}

// The modes with one index per texel (0, 1, 2, 3 and 7 here): each subset of the
// shape gets its own line, fitted to the subset's texels and then refined by least
// squares against the indices it produced.
class PartitionedMode {
public:
    PartitionedMode(const BlockPixels& pixels, int mode, int partition)
        : layout_(kModes[mode]), mode_(mode), partition_(partition), shape_(bc7Shape(layout_.subsets, partition)) {
        for (int p = hasPBits(layout_) ? 0 : -1; p <= (hasPBits(layout_) ? 1 : -1); ++p) {
            grids_[0][p + 1] = &endpointGrid(layout_.colourBits, p);
            if (layout_.alphaBits > 0) grids_[1][p + 1] = &endpointGrid(layout_.alphaBits, p);
        }
        for (int s = 0; s < layout_.subsets; ++s) error_ += fitSubset(pixels, s);
        orderForAnchors();
    }

    int error() const { return error_; }

    void write(uint8_t* out) const {
        BlockBitWriter bits(out);
        bits.put(1u << mode_, static_cast<unsigned>(mode_ + 1));
        bits.put(static_cast<uint32_t>(partition_), static_cast<unsigned>(layout_.partitionBits));
        const int subsets = layout_.subsets;
        for (int c = 0; c < 3; ++c) {
            for (int s = 0; s < subsets; ++s) {
                for (int e = 0; e < 2; ++e) bits.put(static_cast<uint32_t>(ends_[s].stored[e][c]), layout_.colourBits);
            }
        }
        for (int s = 0; s < subsets && layout_.alphaBits > 0; ++s) {
            for (int e = 0; e < 2; ++e) bits.put(static_cast<uint32_t>(ends_[s].stored[e][3]), layout_.alphaBits);
        }
        for (int s = 0; s < subsets && layout_.endpointPBits > 0; ++s) {
            for (int e = 0; e < 2; ++e) bits.put(static_cast<uint32_t>(ends_[s].pBit[e]), 1);
        }
        for (int s = 0; s < subsets && layout_.sharedPBits > 0; ++s) {
            bits.put(static_cast<uint32_t>(ends_[s].pBit[0]), 1);
        }
        for (int i = 0; i < 16; ++i) {
            const bool anchor = shape_.anchor[shape_.subsetOf[i]] == i;
            bits.put(static_cast<uint32_t>(indices_[i]), static_cast<unsigned>(layout_.indexBits - (anchor ? 1 : 0)));
        }
    }

private:
    struct Ends {
        int stored[2][4] = {};
        int pBit[2] = {};
    };

    int channels() const { return layout_.alphaBits > 0 ? 4 : 3; }

    int fitSubset(const BlockPixels& pixels, int s) {
        const unsigned texels = shape_.texels[s];
        const int channels = this->channels();
        float n = 0.0f, mean[4] = {};
        for (unsigned bits = texels; bits != 0; bits &= bits - 1) {
            const Rgba& p = pixels[__builtin_ctz(bits)];
            for (int c = 0; c < channels; ++c) mean[c] += p[c];
            n += 1.0f;
        }
        for (float& m : mean) m /= n;
        float covariance[4][4] = {};
        for (unsigned bits = texels; bits != 0; bits &= bits - 1) {
            const Rgba& p = pixels[__builtin_ctz(bits)];
            float v[4] = {};
            for (int c = 0; c < channels; ++c) v[c] = p[c] - mean[c];
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) covariance[i][j] += v[i] * v[j];
            }
        }
        float axis[4];
        principalAxis(covariance, axis);
        float lowest = 0.0f, highest = 0.0f;
        for (unsigned bits = texels; bits != 0; bits &= bits - 1) {
            const Rgba& p = pixels[__builtin_ctz(bits)];
            float t = 0.0f;
            for (int c = 0; c < channels; ++c) t += (p[c] - mean[c]) * axis[c];
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
        }
        float target[2][4];
        for (int c = 0; c < 4; ++c) {
            target[0][c] = c < channels ? mean[c] + axis[c] * lowest : 255.0f;
            target[1][c] = c < channels ? mean[c] + axis[c] * highest : 255.0f;
        }

        Ends best;
        int bestIndices[16] = {};
        int bestError = assign(pixels, texels, target, best, bestIndices);
        // The extremes of the line suit few-step indices poorly; the end points that
        // best reproduce the chosen indices usually lie inside them.
        for (int round = 0; round < 2 && bestError > 0; ++round) {
            if (!leastSquares(pixels, texels, bestIndices, target)) break;
            Ends trial;
            int trialIndices[16] = {};
            const int error = assign(pixels, texels, target, trial, trialIndices);
            if (error >= bestError) break;
            bestError = error;
            best = trial;
            std::memcpy(bestIndices, trialIndices, sizeof bestIndices);
        }
        ends_[s] = best;
        for (unsigned bits = texels; bits != 0; bits &= bits - 1) {
            const int i = __builtin_ctz(bits);
            indices_[i] = bestIndices[i];
        }
        return bestError;
    }

    // Quantises the wanted end points, each p-bit set to whichever brings that end
    // point (or, shared, both) closest, and gives every texel its nearest step.
    int assign(const BlockPixels& pixels, unsigned texels, const float target[2][4], Ends& ends,
               int indices[16]) const {
        int wanted[2][4];
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 4; ++c) wanted[e][c] = toByte(target[e][c]);
        }
        // Quantisation error of each end point under p-bit 0 and 1.
        int pBitError[2][2] = {};
        if (hasPBits(layout_)) {
            for (int e = 0; e < 2; ++e) {
                for (int p = 0; p < 2; ++p) {
                    for (int c = 0; c < 4; ++c) {
                        const int bits = c < 3 ? layout_.colourBits : layout_.alphaBits;
                        if (bits == 0) continue;
                        const int d = grids_[c < 3 ? 0 : 1][p + 1]->decoded[wanted[e][c]] - wanted[e][c];
                        pBitError[e][p] += d * d;
                    }
                }
            }
        }
        int pBits[2] = {-1, -1};
        if (layout_.endpointPBits > 0) {
            for (int e = 0; e < 2; ++e) pBits[e] = pBitError[e][1] < pBitError[e][0] ? 1 : 0;
        } else if (layout_.sharedPBits > 0) {
            pBits[0] = pBits[1] = pBitError[0][1] + pBitError[1][1] < pBitError[0][0] + pBitError[1][0] ? 1 : 0;
        }

        int decoded[2][4];
        for (int e = 0; e < 2; ++e) {
            ends.pBit[e] = std::max(pBits[e], 0);
            for (int c = 0; c < 4; ++c) {
                const int bits = c < 3 ? layout_.colourBits : layout_.alphaBits;
                if (bits == 0) {
                    decoded[e][c] = 255;
                    continue;
                }
                const EndpointGrid& grid = *grids_[c < 3 ? 0 : 1][pBits[e] + 1];
                ends.stored[e][c] = grid.stored[wanted[e][c]];
                decoded[e][c] = grid.decoded[wanted[e][c]];
            }
        }
        const int steps = 1 << layout_.indexBits;
        const int* weights = weightsFor(layout_.indexBits);
        int palette[16][4];
        for (int k = 0; k < steps; ++k) {
            for (int c = 0; c < 4; ++c) palette[k][c] = interpolate(decoded[0][c], decoded[1][c], weights[k]);
        }
        int error = 0;
        for (unsigned bits = texels; bits != 0; bits &= bits - 1) {
            const int i = __builtin_ctz(bits);
            const Rgba& p = pixels[i];
            int nearest = 0, nearestError = 1 << 30;
            for (int k = 0; k < steps; ++k) {
                const int dr = p.r - palette[k][0], dg = p.g - palette[k][1], db = p.b - palette[k][2];
                const int da = p.a - palette[k][3];
                const int d = dr * dr + dg * dg + db * db + da * da;
                if (d < nearestError) nearestError = d, nearest = k;
            }
            indices[i] = nearest;
            error += nearestError;
        }
        return error;
    }

    // The end points that, with these indices, come closest to the texels.
    bool leastSquares(const BlockPixels& pixels, unsigned texels, const int indices[16], float target[2][4]) const {
        const int* weights = weightsFor(layout_.indexBits);
        float aa = 0.0f, ab = 0.0f, bb = 0.0f, ax[4] = {}, bx[4] = {};
        for (unsigned bits = texels; bits != 0; bits &= bits - 1) {
            const int i = __builtin_ctz(bits);
            const float w = weights[indices[i]] * (1.0f / 64.0f);
            aa += (1.0f - w) * (1.0f - w), ab += (1.0f - w) * w, bb += w * w;
            for (int c = 0; c < 4; ++c) {
                ax[c] += (1.0f - w) * pixels[i][c];
                bx[c] += w * pixels[i][c];
            }
        }
        const float determinant = aa * bb - ab * ab;
        if (std::fabs(determinant) < 1e-4f) return false;  // every texel on one step
        for (int c = 0; c < 4; ++c) {
            if (c >= channels()) {
                target[0][c] = target[1][c] = 255.0f;
                continue;
            }
            target[0][c] = std::clamp((bb * ax[c] - ab * bx[c]) / determinant, 0.0f, 255.0f);
            target[1][c] = std::clamp((aa * bx[c] - ab * ax[c]) / determinant, 0.0f, 255.0f);
        }
        return true;
    }

    // Each subset's anchor index is stored without its top bit: where it is set, swap
    // that subset's end points and count its steps from the other end.
    void orderForAnchors() {
        const int steps = 1 << layout_.indexBits;
        for (int s = 0; s < layout_.subsets; ++s) {
            if (indices_[shape_.anchor[s]] < steps / 2) continue;
            Ends& ends = ends_[s];
            for (int c = 0; c < 4; ++c) std::swap(ends.stored[0][c], ends.stored[1][c]);
            std::swap(ends.pBit[0], ends.pBit[1]);
            for (unsigned bits = shape_.texels[s]; bits != 0; bits &= bits - 1) {
                int& index = indices_[__builtin_ctz(bits)];
                index = steps - 1 - index;
            }
        }
    }

    const ModeLayout& layout_;
    int mode_;
    int partition_;
    const Bc7Shape& shape_;
    const EndpointGrid* grids_[2][3] = {};  // colour, alpha; by p-bit (none, 0, 1)
    Ends ends_[3];
    int indices_[16] = {};
    int error_ = 0;
};

constexpr int kSingleLineGoodEnough = 16 * 3;
constexpr int kTwoSubsetsGoodEnough = 16 * 3 * 4;

// How many shapes of each kind are encoded in full.
constexpr int kTwoSubsetCandidates = 3;
constexpr int kThreeSubsetCandidates = 2;

}  // namespace

void Bc7BlockEncoder::encode(const BlockPixels& pixels, uint8_t* out) { encode(pixels, nullptr, 0, out); }

void Bc7BlockEncoder::encodeSingleLine(const BlockPixels& pixels, uint8_t* out) { Mode6(pixels).write(out); }

void Bc7BlockEncoder::encodeLine(const BlockPixels& pixels, const Rgba& low, const Rgba& high, uint8_t* out) {
    const int lowEnd[4] = {low.r, low.g, low.b, low.a}, highEnd[4] = {high.r, high.g, high.b, high.a};
    Mode6(pixels, lowEnd, highEnd).write(out);
}

void Bc7BlockEncoder::encodeSeparateLines(const BlockPixels& pixels, uint8_t* out) { Mode5(pixels).write(out); }

void Bc7BlockEncoder::encode(const BlockPixels& pixels, const std::array<uint8_t, 16>* subsetHint, int subsetCount,
                             uint8_t* out) {
    const Mode6 joint(pixels);
    int bestError = squaredError(pixels, joint.decoded());
    joint.write(out);
    if (bestError == 0) return;
    const Mode5 separate(pixels);
    const int separateError = squaredError(pixels, separate.decoded());
    if (separateError < bestError) {
        bestError = separateError;
        separate.write(out);
    }

    // Below about one level per channel, the partitioned modes' coarser end points could
    // not win by enough to be worth the search.
    if (bestError <= kSingleLineGoodEnough) return;

    bool opaque = true;
    for (const Rgba& p : pixels) opaque = opaque && p.a == 255;
    // The colour-only modes decode alpha as 255, so anything not fully opaque needs
    // mode 7, the one partitioned mode with alpha (and with only two subsets).
    const int channels = opaque ? 3 : 4;
    const int hinted = subsetHint != nullptr && (subsetCount == 2 || (subsetCount == 3 && opaque))
                           ? matchingShape(*subsetHint, subsetCount)
                           : -1;
    const ShapeEstimator estimator(pixels, channels);
    const auto tryMode = [&](int mode, int partition) {
        const PartitionedMode candidate(pixels, mode, partition);
        if (candidate.error() < bestError) {
            bestError = candidate.error();
            candidate.write(out);
        }
    };

    const Candidates two = bestShapes(estimator, 2, kTwoSubsetCandidates, subsetCount == 2 ? hinted : -1);
    for (int k = 0; k < two.count && bestError > 0; ++k) {
        if (opaque) {
            tryMode(1, two.partition[k]);  // eight steps
            tryMode(3, two.partition[k]);  // finer end points, four steps
        } else {
            tryMode(7, two.partition[k]);
        }
    }
    // Three subsets have only 5-bit end points (or 4 and a p-bit), so where two subsets
    // already come that close they cannot do better.
    if (!opaque || bestError <= kTwoSubsetsGoodEnough) return;
    const Candidates three = bestShapes(estimator, 3, kThreeSubsetCandidates, subsetCount == 3 ? hinted : -1);
    for (int k = 0; k < three.count && bestError > 0; ++k) {
        tryMode(2, three.partition[k]);
        // Mode 0 has eight steps but only the first 16 shapes.
        if (three.partition[k] < 16) tryMode(0, three.partition[k]);
    }
}

void Bc7BlockEncoder::decode(const uint8_t* block, BlockPixels& pixels) {
    int mode = 0;
    while (mode < 8 && ((block[0] >> mode) & 1) == 0) ++mode;
    if (mode == 8) {
        for (Rgba& p : pixels) p.r = p.g = p.b = p.a = 0;
        return;
    }
    const ModeLayout& layout = kModes[mode];
    unsigned position = 0;
    const auto take = [&](int count) {
        int value = 0;
        for (int k = 0; k < count; ++k, ++position) value |= ((block[position >> 3] >> (position & 7)) & 1) << k;
        return value;
    };
    take(mode + 1);
    const int partition = take(layout.partitionBits);
    const int rotation = take(layout.rotationBits);
    const int selection = take(layout.selectionBits);
    const int subsets = layout.subsets;

    int ends[3][2][4] = {};
    for (int c = 0; c < 3; ++c) {
        for (int s = 0; s < subsets; ++s) {
            for (int e = 0; e < 2; ++e) ends[s][e][c] = take(layout.colourBits);
        }
    }
    for (int s = 0; s < subsets; ++s) {
        for (int e = 0; e < 2; ++e) ends[s][e][3] = take(layout.alphaBits);
    }
    int pBits[3][2] = {};
    for (int s = 0; s < subsets && layout.endpointPBits > 0; ++s) {
        for (int e = 0; e < 2; ++e) pBits[s][e] = take(1);
    }
    for (int s = 0; s < subsets && layout.sharedPBits > 0; ++s) pBits[s][0] = pBits[s][1] = take(1);
    for (int s = 0; s < subsets; ++s) {
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 4; ++c) {
                const int bits = c < 3 ? layout.colourBits : layout.alphaBits;
                int& value = ends[s][e][c];
                if (bits == 0) value = 255;
                else if (hasPBits(layout)) value = expand(value << 1 | pBits[s][e], bits + 1);
                else value = expand(value, bits);
            }
        }
    }

    const Bc7Shape& shape = bc7Shape(subsets, partition);
    int primary[16], secondary[16] = {};
    for (int i = 0; i < 16; ++i) {
        const bool anchor = shape.anchor[shape.subsetOf[i]] == i;
        primary[i] = take(layout.indexBits - (anchor ? 1 : 0));
    }
    for (int i = 0; i < 16 && layout.secondaryIndexBits > 0; ++i) {
        secondary[i] = take(layout.secondaryIndexBits - (i == 0 ? 1 : 0));
    }

    for (int i = 0; i < 16; ++i) {
        const int s = shape.subsetOf[i];
        int colourWeight = weightsFor(layout.indexBits)[primary[i]];
        int alphaWeight = colourWeight;
        if (layout.secondaryIndexBits > 0) {
            const int other = weightsFor(layout.secondaryIndexBits)[secondary[i]];
            (selection != 0 ? colourWeight : alphaWeight) = other;
        }
        Rgba& p = pixels[i];
        for (int c = 0; c < 4; ++c) {
            p.set(c, interpolate(ends[s][0][c], ends[s][1][c], c < 3 ? colourWeight : alphaWeight));
        }
        if (rotation == 1) std::swap(p.a, p.r);
        if (rotation == 2) std::swap(p.a, p.g);
        if (rotation == 3) std::swap(p.a, p.b);
    }
}

}  // namespace kite::basis
