#include "transcoder/Etc1BlockEncoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "transcoder/Etc1Format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kite::basis {

namespace {

// A 2-bit pixel index picks +small, +large, -small or -large: the high bit is the sign.
int modifier(int table, int index) {
    const int magnitude = kEtc1Modifiers[table][index & 1];
    return (index & 2) != 0 ? -magnitude : magnitude;
}

// One half of the block: its eight pixels and where each one's index bits go.
struct Half {
    int rgb[8][3];
    int bit[8];
    int sum[3] = {0, 0, 0};
};

// The pixels of half 0 (left, or top when flipped) or half 1 of the block.
Half gatherHalf(const BlockPixels& pixels, bool flip, int half) {
    Half h;
    int n = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            if ((flip ? y : x) / 2 != half) continue;
            for (int c = 0; c < 3; ++c) {
                h.rgb[n][c] = pixels[y * 4 + x][c];
                h.sum[c] += h.rgb[n][c];
            }
            h.bit[n++] = x * 4 + y;  // pixels are numbered column by column
        }
    }
    return h;
}

// A base colour for one half, with its best table and pixel indices.
struct HalfFit {
    int error = INT_MAX;
    int base[3] = {0, 0, 0};  // quantised to 4 or 5 bits
    int table = 0;
    uint8_t indices[8] = {};
};

// Tries the tables firstTable..lastTable on one base colour (already expanded to 8
// bits), each pixel taking the nearest of the four modifiers. Keeps the result in `fit` when it beats
// fit.error, so a fit that starts at a limit also drops every table that cannot win as
// soon as its running error reaches it.
void fitTables(const Half& half, const int base8[3], const int quantised[3], int firstTable, int lastTable,
               HalfFit& fit) {
    // Unclamped, a pixel's error for modifier m is e0 + 2*m*d + 3*m*m with d the summed
    // difference base - pixel over the channels: the sign of d picks the sign of m, and
    // only tables that reach past 0 or 255 need the colours themselves.
    int diff[8], e0[8];
    for (int p = 0; p < 8; ++p) {
        diff[p] = 0;
        e0[p] = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = base8[c] - half.rgb[p][c];
            diff[p] += d;
            e0[p] += d * d;
        }
    }
    const int lowest = std::min({base8[0], base8[1], base8[2]});
    const int highest = std::max({base8[0], base8[1], base8[2]});
    for (int t = firstTable; t <= lastTable; ++t) {
        const int small = kEtc1Modifiers[t][0], large = kEtc1Modifiers[t][1];
        const bool clamps = lowest - large < 0 || highest + large > 255;
        int palette[4][3];
        if (clamps) {
            for (int i = 0; i < 4; ++i) {
                for (int c = 0; c < 3; ++c) palette[i][c] = clampToByte(base8[c] + modifier(t, i));
            }
        }
        int error = 0;
        uint8_t indices[8] = {};
        for (int p = 0; p < 8 && error < fit.error; ++p) {
            int pixelError = INT_MAX;
            if (!clamps) {
                const int negative = diff[p] > 0 ? 2 : 0;  // the high index bit is the minus sign
                const int twiceD = 2 * (diff[p] > 0 ? diff[p] : -diff[p]);
                const int smallError = 3 * small * small - twiceD * small;
                const int largeError = 3 * large * large - twiceD * large;
                pixelError = e0[p] + std::min(smallError, largeError);
                indices[p] = static_cast<uint8_t>(negative | (largeError < smallError ? 1 : 0));
            } else {
                for (int i = 0; i < 4; ++i) {
                    int e = 0;
                    for (int c = 0; c < 3; ++c) {
                        const int d = palette[i][c] - half.rgb[p][c];
                        e += d * d;
                    }
                    if (e < pixelError) pixelError = e, indices[p] = static_cast<uint8_t>(i);
                }
            }
            error += pixelError;
        }
        if (error < fit.error) {
            fit.error = error;
            fit.table = t;
            std::copy(indices, indices + 8, fit.indices);
            std::copy(quantised, quantised + 3, fit.base);
        }
    }
}

// The 4- or 5-bit value whose expansion is nearest the half's mean, per channel.
// Expansion replicates the top bits, so it is not exactly value * 255 / max and the
// plain rounded division can be one step off.
int nearestQuantised(int sum, int bits) {
    const int max = (1 << bits) - 1;
    const int rounded = (sum * max + 8 * 255 / 2) / (8 * 255);
    int best = rounded, bestDistance = INT_MAX;
    for (int q = std::max(0, rounded - 1); q <= std::min(max, rounded + 1); ++q) {
        const int expanded = bits == 4 ? etc1Expand4(q) : etc1Expand5(q);
        const int distance = std::abs(8 * expanded - sum);
        if (distance < bestDistance) bestDistance = distance, best = q;
    }
    return best;
}

void nearestBase(const Half& half, int bits, int quantised[3]) {
    for (int c = 0; c < 3; ++c) quantised[c] = nearestQuantised(half.sum[c], bits);
}

// The neighbours of the rounded mean tried once each mode's best orientation is
// known: one step in one channel or in all three. The modifiers are not symmetric
// around the mean once pixels pick them, so the best base is often one step off.
constexpr int kNeighbours = 8;
constexpr int kSteps[kNeighbours][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},  {0, -1, 0},
                                        {0, 0, 1}, {0, 0, -1}, {1, 1, 1}, {-1, -1, -1}};

// The intensity tables a base tries. A step of one quantisation level moves the best
// table by one at most in practice, so the neighbours only try the table of the
// rounded mean and the two beside it.
struct TableRange {
    int first = 0;
    int last = 7;
    static TableRange around(int table) { return {std::max(0, table - 1), std::min(7, table + 1)}; }
};

// The fit of one quantised base, with INT_MAX error when the base is out of range or
// cannot beat `limit`.
HalfFit fitBase(const Half& half, int bits, const int quantised[3], TableRange tables, int limit) {
    HalfFit fit;
    int base8[3];
    for (int c = 0; c < 3; ++c) {
        if (quantised[c] < 0 || quantised[c] > (1 << bits) - 1) return fit;
        base8[c] = bits == 4 ? etc1Expand4(quantised[c]) : etc1Expand5(quantised[c]);
    }
    fit.error = limit;
    fitTables(half, base8, quantised, tables.first, tables.last, fit);
    if (fit.error >= limit) fit.error = INT_MAX;
    return fit;
}

HalfFit fitNeighbour(const Half& half, int bits, const HalfFit& centre, int step, int limit) {
    const int quantised[3] = {centre.base[0] + kSteps[step][0], centre.base[1] + kSteps[step][1],
                              centre.base[2] + kSteps[step][2]};
    return fitBase(half, bits, quantised, TableRange::around(centre.table), limit);
}

bool deltaFits(const HalfFit& first, const HalfFit& second) {
    for (int c = 0; c < 3; ++c) {
        const int delta = second.base[c] - first.base[c];
        if (delta < -4 || delta > 3) return false;
    }
    return true;
}

struct Encoding {
    int error = INT_MAX;
    bool flip = false;
    bool differential = false;
    HalfFit halves[2];
    const Half* layout[2] = {nullptr, nullptr};
};

// Individual mode: the halves are independent, so each keeps its best neighbour.
void refineIndividual(Encoding& e) {
    for (int h = 0; h < 2; ++h) {
        const HalfFit centre = e.halves[h];
        for (int k = 0; k < kNeighbours; ++k) {
            const HalfFit fit = fitNeighbour(*e.layout[h], 4, centre, k, e.halves[h].error);
            if (fit.error != INT_MAX) e.halves[h] = fit;
        }
    }
    e.error = e.halves[0].error + e.halves[1].error;
}

// Differential mode: a neighbour worse than its half's rounded mean can still make the
// better pair, so both halves' neighbours are kept and paired within the delta range.
void refineDifferential(Encoding& e) {
    HalfFit fits[2][kNeighbours + 1];
    fits[0][0] = e.halves[0];
    fits[1][0] = e.halves[1];
    int leastFirst = e.halves[0].error;
    for (int k = 0; k < kNeighbours; ++k) {
        fits[0][k + 1] = fitNeighbour(*e.layout[0], 5, e.halves[0], k, e.error);
        leastFirst = std::min(leastFirst, fits[0][k + 1].error);
    }
    for (int k = 0; k < kNeighbours; ++k) {
        fits[1][k + 1] = fitNeighbour(*e.layout[1], 5, e.halves[1], k, e.error - leastFirst);
    }
    for (const HalfFit& first : fits[0]) {
        if (first.error == INT_MAX) continue;
        for (const HalfFit& second : fits[1]) {
            if (second.error == INT_MAX || first.error + second.error >= e.error || !deltaFits(first, second)) continue;
            e.error = first.error + second.error;
            e.halves[0] = first;
            e.halves[1] = second;
        }
    }
}

constexpr int kRefineFrom = 16 * 3 * 4;

void write(const Encoding& e, uint8_t* out) {
    for (int c = 0; c < 3; ++c) {
        const int first = e.halves[0].base[c];
        const int second = e.halves[1].base[c];
        out[c] = static_cast<uint8_t>(e.differential ? (first << 3) | ((second - first) & 7) : (first << 4) | second);
    }
    out[3] = static_cast<uint8_t>((e.halves[0].table << 5) | (e.halves[1].table << 2) | (e.differential ? 2 : 0) |
                                  (e.flip ? 1 : 0));
    uint8_t indexAtPixel[16];
    for (int h = 0; h < 2; ++h) {
        for (int p = 0; p < 8; ++p) indexAtPixel[e.layout[h]->bit[p]] = e.halves[h].indices[p];
    }
    writeEtc1Indices(indexAtPixel, out);
}

// --- With the layout and tables given --------------------------------------------

// The quantised base nearest a half's mean for every sum of its eight values.
struct BaseTable {
    uint8_t nearest[2][8 * 255 + 1];  // [5 bits][sum]
    BaseTable() : nearest{} {
        for (int sum = 0; sum <= 8 * 255; ++sum) {
            nearest[0][sum] = static_cast<uint8_t>(nearestQuantised(sum, 4));
            nearest[1][sum] = static_cast<uint8_t>(nearestQuantised(sum, 5));
        }
    }
};

// One half's indices for one base and table, placed at their pixels' bits.
struct IndexFit {
    int error = 0;
    int modifierSum = 0;
    uint32_t highBits = 0;
    uint32_t lowBits = 0;
};

// Each table's modifiers by 2-bit index, signs applied.
struct SignedModifiers {
    int of[8][4];
    SignedModifiers() : of{} {
        for (int table = 0; table < 8; ++table) {
            for (int index = 0; index < 4; ++index) of[table][index] = modifier(table, index);
        }
    }
};

#if defined(__SSE2__)

// A half's eight pixels as 16-bit lanes, one register per channel, so that a fit of
// one base and table takes a few register steps for all eight pixels together. The
// lanes hold the half's texels in row order (not ETC1's column order), and each
// half's bits are moved to ETC1's numbering by a table.
struct HalfLanes {
    __m128i channel[3];
    const uint16_t* spread;  // ETC1 pixel bits by lane bits
};

// For each orientation and half, the ETC1 pixel bits of every set of eight lane bits.
struct LaneSpreadTable {
    uint16_t bits[2][2][256];  // [flip][half][lane bits]
    LaneSpreadTable() : bits{} {
        for (int flip = 0; flip < 2; ++flip) {
            for (int half = 0; half < 2; ++half) {
                int etc1Bit[8];
                for (int lane = 0; lane < 8; ++lane) {
                    const int texel = flip ? 8 * half + lane : (lane / 2) * 4 + 2 * half + (lane & 1);
                    etc1Bit[lane] = (texel % 4) * 4 + texel / 4;
                }
                for (int set = 0; set < 256; ++set) {
                    uint16_t spread = 0;
                    for (int lane = 0; lane < 8; ++lane) {
                        if ((set >> lane & 1) != 0) spread = static_cast<uint16_t>(spread | 1u << etc1Bit[lane]);
                    }
                    bits[flip][half][set] = spread;
                }
            }
        }
    }
};

// One bit per lane from a mask of 16-bit lanes.
uint32_t laneBits(__m128i mask) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(mask, _mm_setzero_si128())));
}

int sumOfLanes32(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

int sumOfLanes16(__m128i v) { return sumOfLanes32(_mm_madd_epi16(v, _mm_set1_epi16(1))); }

__m128i select(__m128i mask, __m128i ifSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// Both halves of a block in each orientation's lanes.
void gatherLanes(const BlockPixels& pixels, bool flip, HalfLanes halves[2]) {
    static const LaneSpreadTable spreadTable;
    halves[0].spread = spreadTable.bits[flip ? 1 : 0][0];
    halves[1].spread = spreadTable.bits[flip ? 1 : 0][1];
    const __m128i* rows = reinterpret_cast<const __m128i*>(pixels.data());
    const __m128i byte = _mm_set1_epi32(0xFF);
    for (int c = 0; c < 3; ++c) {
        const __m128i row0 = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(rows + 0), 8 * c), byte);
        const __m128i row1 = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(rows + 1), 8 * c), byte);
        const __m128i row2 = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(rows + 2), 8 * c), byte);
        const __m128i row3 = _mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(rows + 3), 8 * c), byte);
        const __m128i top = _mm_packs_epi32(row0, row1);
        const __m128i bottom = _mm_packs_epi32(row2, row3);
        if (flip) {
            halves[0].channel[c] = top;
            halves[1].channel[c] = bottom;
            continue;
        }
        // Texel pairs (0 1) (4 5) (8 9) (12 13) are the left half, the others the right.
        const __m128i topPairs = _mm_shuffle_epi32(top, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i bottomPairs = _mm_shuffle_epi32(bottom, _MM_SHUFFLE(3, 1, 2, 0));
        halves[0].channel[c] = _mm_unpacklo_epi64(topPairs, bottomPairs);
        halves[1].channel[c] = _mm_unpackhi_epi64(topPairs, bottomPairs);
    }
}

// Each pixel takes the nearest of the table's four modifiers to the base, all eight
// pixels at once.
IndexFit fitIndices(const HalfLanes& half, const int base8[3], int table) {
    static const SignedModifiers signedModifiers;
    const int* modifierOf = signedModifiers.of[table];
    const int small = kEtc1Modifiers[table][0], large = kEtc1Modifiers[table][1];
    const int lowest = std::min(std::min(base8[0], base8[1]), base8[2]);
    const int highest = std::max(std::max(base8[0], base8[1]), base8[2]);
    IndexFit fit;
    if (lowest - large >= 0 && highest + large <= 255) {
        // The error of modifier m is e0 + 2*m*d + 3*m*m, as below; the squares are
        // summed in 32 bits by multiplying lane pairs.
        const __m128i dr = _mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(base8[0])), half.channel[0]);
        const __m128i dg = _mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(base8[1])), half.channel[1]);
        const __m128i db = _mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(base8[2])), half.channel[2]);
        const __m128i d = _mm_add_epi16(_mm_add_epi16(dr, dg), db);
        const __m128i minus = _mm_cmpgt_epi16(d, _mm_setzero_si128());
        const __m128i magnitude = _mm_max_epi16(d, _mm_sub_epi16(_mm_setzero_si128(), d));
        const __m128i useLarge =
            _mm_cmpgt_epi16(_mm_add_epi16(magnitude, magnitude), _mm_set1_epi16(static_cast<int16_t>(3 * (small + large))));
        const __m128i m = select(useLarge, _mm_set1_epi16(static_cast<int16_t>(large)),
                                 _mm_set1_epi16(static_cast<int16_t>(small)));
        // 3*m*m - 2*|d|*m is m * (3m - 2|d|).
        const __m128i rest = _mm_sub_epi16(_mm_add_epi16(m, _mm_add_epi16(m, m)), _mm_add_epi16(magnitude, magnitude));
        const __m128i rg0 = _mm_unpacklo_epi16(dr, dg), rg1 = _mm_unpackhi_epi16(dr, dg);
        const __m128i bm0 = _mm_unpacklo_epi16(db, m), bm1 = _mm_unpackhi_epi16(db, m);
        const __m128i br0 = _mm_unpacklo_epi16(db, rest), br1 = _mm_unpackhi_epi16(db, rest);
        const __m128i error = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(rg0, rg0), _mm_madd_epi16(bm0, br0)),
                                            _mm_add_epi32(_mm_madd_epi16(rg1, rg1), _mm_madd_epi16(bm1, br1)));
        fit.error = sumOfLanes32(error);
        fit.modifierSum = sumOfLanes16(select(minus, _mm_sub_epi16(_mm_setzero_si128(), m), m));
        fit.highBits = half.spread[laneBits(minus)];
        fit.lowBits = half.spread[laneBits(useLarge)];
        return fit;
    }
    // Every pixel tries the four clamped colours in index order, keeping the first of
    // equal errors.
    __m128i error[2], index[2], modifiers[2];
    for (int i = 0; i < 4; ++i) {
        const __m128i dr = _mm_sub_epi16(_mm_set1_epi16(clampToByte(base8[0] + modifierOf[i])), half.channel[0]);
        const __m128i dg = _mm_sub_epi16(_mm_set1_epi16(clampToByte(base8[1] + modifierOf[i])), half.channel[1]);
        const __m128i db = _mm_sub_epi16(_mm_set1_epi16(clampToByte(base8[2] + modifierOf[i])), half.channel[2]);
        const __m128i rg[2] = {_mm_unpacklo_epi16(dr, dg), _mm_unpackhi_epi16(dr, dg)};
        const __m128i b0[2] = {_mm_unpacklo_epi16(db, _mm_setzero_si128()), _mm_unpackhi_epi16(db, _mm_setzero_si128())};
        for (int part = 0; part < 2; ++part) {
            const __m128i e = _mm_add_epi32(_mm_madd_epi16(rg[part], rg[part]), _mm_madd_epi16(b0[part], b0[part]));
            if (i == 0) {
                error[part] = e;
                index[part] = _mm_setzero_si128();
                modifiers[part] = _mm_set1_epi32(modifierOf[0]);
                continue;
            }
            const __m128i better = _mm_cmplt_epi32(e, error[part]);
            error[part] = select(better, e, error[part]);
            index[part] = select(better, _mm_set1_epi32(i), index[part]);
            modifiers[part] = select(better, _mm_set1_epi32(modifierOf[i]), modifiers[part]);
        }
    }
    fit.error = sumOfLanes32(_mm_add_epi32(error[0], error[1]));
    fit.modifierSum = sumOfLanes32(_mm_add_epi32(modifiers[0], modifiers[1]));
    const __m128i indices = _mm_packs_epi32(index[0], index[1]);
    fit.highBits = half.spread[laneBits(_mm_cmpgt_epi16(indices, _mm_set1_epi16(1)))];
    fit.lowBits = half.spread[laneBits(_mm_cmpeq_epi16(_mm_and_si128(indices, _mm_set1_epi16(1)), _mm_set1_epi16(1)))];
    return fit;
}

// A quantised base as three values rather than an array, so it stays in registers.
struct Base {
    int r, g, b;
    bool operator==(const Base& other) const { return r == other.r && g == other.g && b == other.b; }
};

Base withinDelta(const Base& first, const Base& base) {
    const auto within = [](int value, int from) { return std::min(std::max(value, std::max(0, from - 4)), std::min(31, from + 3)); };
    return {within(base.r, first.r), within(base.g, first.g), within(base.b, first.b)};
}

IndexFit fitBase(const HalfLanes& half, const Base& base, int bits, int table) {
    const int base8[3] = {bits == 4 ? etc1Expand4(base.r) : etc1Expand5(base.r),
                          bits == 4 ? etc1Expand4(base.g) : etc1Expand5(base.g),
                          bits == 4 ? etc1Expand4(base.b) : etc1Expand5(base.b)};
    return fitIndices(half, base8, table);
}

struct BaseFit {
    Base base;
    IndexFit fit;
};

// A half's base nearest its mean (within the delta of `first` when given), or the
// base that fits the indices that one chose, whichever gives the less error.
BaseFit fitHalf(const HalfLanes& half, const uint8_t* nearest, int bits, int table, const Base* first) {
    const int sum[3] = {sumOfLanes16(half.channel[0]), sumOfLanes16(half.channel[1]), sumOfLanes16(half.channel[2])};
    Base base = {nearest[sum[0]], nearest[sum[1]], nearest[sum[2]]};
    if (first != nullptr) base = withinDelta(*first, base);
    const IndexFit fit = fitBase(half, base, bits, table);
    // The mean suits the modifiers only when they cancel out; the mean of the pixels
    // less their modifiers is the base that fits the indices just chosen.
    const auto refitOf = [&](int c) { return nearest[std::min(std::max(sum[c] - fit.modifierSum, 0), 8 * 255)]; };
    Base refit = {refitOf(0), refitOf(1), refitOf(2)};
    if (first != nullptr) refit = withinDelta(*first, refit);
    if (refit == base) return {base, fit};
    const IndexFit refitted = fitBase(half, refit, bits, table);
    if (refitted.error < fit.error) return {refit, refitted};
    return {base, fit};
}

#else

struct LayoutHalf {
    int quantised[3] = {0, 0, 0};
    IndexFit fit;
};

// A differential block's second base lies within a 3-bit delta of the first.
void keepWithinDelta(const int first[3], int quantised[3]) {
    for (int c = 0; c < 3; ++c)
        quantised[c] = std::min(std::max(quantised[c], std::max(0, first[c] - 4)), std::min(31, first[c] + 3));
}

// Where the eight pixels of a half lie: their texels (row by row), taken column by
// column as ETC1 numbers its pixels, by orientation and half.
struct HalfPlaces {
    uint8_t texel[8];
    bool flip;
    int half;
    // Moves one bit per pixel, in the half's pixel order, to the pixels' ETC1 numbers:
    // side by side halves hold numbers 0-7 and 8-15; stacked ones two of every four.
    // Both ways are worked out and one kept by a mask: the orientation changes from
    // block to block, which a branch would guess wrong half the time.
    uint32_t spread(uint32_t bits) const {
        const uint32_t sideBySide = bits << (8 * half);
        const uint32_t stacked = ((bits & 0x3) | (bits & 0xC) << 2 | (bits & 0x30) << 4 | (bits & 0xC0) << 6) << (2 * half);
        const uint32_t stackedMask = 0u - static_cast<uint32_t>(flip);
        return (sideBySide & ~stackedMask) | (stacked & stackedMask);
    }
};

struct HalfPlaceTable {
    HalfPlaces places[2][2];  // [flip][half]
    HalfPlaceTable() : places{} {
        for (int flip = 0; flip < 2; ++flip) {
            for (int half = 0; half < 2; ++half) {
                places[flip][half].flip = flip != 0;
                places[flip][half].half = half;
                int n = 0;
                for (int x = 0; x < 4; ++x) {
                    for (int y = 0; y < 4; ++y) {
                        if ((flip ? y : x) / 2 != half) continue;
                        places[flip][half].texel[n++] = static_cast<uint8_t>(y * 4 + x);
                    }
                }
            }
        }
    }
};

// A half's eight pixels channel by channel, so the per-pixel loops vectorise.
struct HalfChannels {
    int values[3][8];
};

IndexFit fitIndices(const HalfChannels& half, const HalfPlaces& places, const int base8[3], int table) {
    static const SignedModifiers signedModifiers;
    const int* modifierOf = signedModifiers.of[table];
    const int small = kEtc1Modifiers[table][0], large = kEtc1Modifiers[table][1];
    const int lowest = std::min(std::min(base8[0], base8[1]), base8[2]);
    const int highest = std::max(std::max(base8[0], base8[1]), base8[2]);
    int index[8], error[8], modifiers[8];
    if (lowest - large >= 0 && highest + large <= 255) {
        // Unclamped, the error of modifier m is e0 + 2*m*d + 3*m*m with d the summed
        // difference base - pixel: d's sign picks m's, and the large modifier wins
        // once 2|d| passes 3 (small + large).
        for (int p = 0; p < 8; ++p) {
            const int dr = base8[0] - half.values[0][p];
            const int dg = base8[1] - half.values[1][p];
            const int db = base8[2] - half.values[2][p];
            const int d = dr + dg + db;
            const int magnitude = d < 0 ? -d : d;
            const bool useLarge = 2 * magnitude > 3 * (small + large);
            const int m = useLarge ? large : small;
            error[p] = dr * dr + dg * dg + db * db + 3 * m * m - 2 * magnitude * m;
            index[p] = (d > 0 ? 2 : 0) | (useLarge ? 1 : 0);
            modifiers[p] = d > 0 ? -m : m;
        }
    } else {
        // Every pixel tries the four clamped colours in index order, keeping the first
        // of equal errors; taken colour by colour, the pixels' steps run side by side
        // without a branch.
        for (int p = 0; p < 8; ++p) error[p] = INT_MAX, index[p] = 0;
        for (int i = 0; i < 4; ++i) {
            const int r = clampToByte(base8[0] + modifierOf[i]);
            const int g = clampToByte(base8[1] + modifierOf[i]);
            const int b = clampToByte(base8[2] + modifierOf[i]);
            for (int p = 0; p < 8; ++p) {
                const int dr = r - half.values[0][p];
                const int dg = g - half.values[1][p];
                const int db = b - half.values[2][p];
                const int e = dr * dr + dg * dg + db * db;
                const bool better = e < error[p];
                error[p] = better ? e : error[p];
                index[p] = better ? i : index[p];
            }
        }
        for (int p = 0; p < 8; ++p) modifiers[p] = modifierOf[index[p]];
    }
    IndexFit fit;
    uint32_t highBits = 0, lowBits = 0;
    for (int p = 0; p < 8; ++p) {
        fit.error += error[p];
        fit.modifierSum += modifiers[p];
        highBits |= static_cast<uint32_t>(index[p] >> 1) << p;
        lowBits |= static_cast<uint32_t>(index[p] & 1) << p;
    }
    fit.highBits = places.spread(highBits);
    fit.lowBits = places.spread(lowBits);
    return fit;
}


IndexFit fitQuantised(const HalfChannels& half, const HalfPlaces& places, const int quantised[3], int bits, int table) {
    int base8[3];
    for (int c = 0; c < 3; ++c) base8[c] = bits == 4 ? etc1Expand4(quantised[c]) : etc1Expand5(quantised[c]);
    return fitIndices(half, places, base8, table);
}

#endif

}  // namespace

int Etc1BlockEncoder::encode(const BlockPixels& pixels, uint8_t* out) {
    // For each mode, both orientations with each half at its rounded mean, all eight
    // tables each; every search only looks for what beats the mode's best so far, so a
    // first half whose error already reaches it ends that option early.
    Half halves[2][2];  // [flip][half]
    Encoding best[2];   // [differential]
    for (int flip = 0; flip < 2; ++flip) {
        const Half* layout = halves[flip];
        halves[flip][0] = gatherHalf(pixels, flip != 0, 0);
        halves[flip][1] = gatherHalf(pixels, flip != 0, 1);
        for (const bool differential : {true, false}) {
            Encoding& e = best[differential ? 1 : 0];
            const int bits = differential ? 5 : 4;
            HalfFit centres[2];
            nearestBase(layout[0], bits, centres[0].base);
            nearestBase(layout[1], bits, centres[1].base);
            // Differential mode stores the second base as a 3-bit delta from the first.
            if (differential && !deltaFits(centres[0], centres[1])) continue;
            const HalfFit first = fitBase(layout[0], bits, centres[0].base, TableRange{}, e.error);
            if (first.error == INT_MAX) continue;
            const HalfFit second = fitBase(layout[1], bits, centres[1].base, TableRange{}, e.error - first.error);
            if (second.error == INT_MAX) continue;
            e.error = first.error + second.error;
            e.flip = flip != 0;
            e.differential = differential;
            e.halves[0] = first;
            e.halves[1] = second;
            e.layout[0] = &layout[0];
            e.layout[1] = &layout[1];
        }
    }
    // Only each mode's winner is refined: the other orientation rarely overtakes it,
    // and refining all four options would double the time. Which mode wins, though, is
    // often decided by the refinement itself, so both modes' winners are refined.
    // A block already within about one level per channel has little left to gain.
    if (std::min(best[0].error, best[1].error) > kRefineFrom) {
        refineIndividual(best[0]);
        if (best[1].error != INT_MAX) refineDifferential(best[1]);
    }
    const Encoding& chosen = best[1].error < best[0].error ? best[1] : best[0];
    write(chosen, out);
    return chosen.error;
}

int Etc1BlockEncoder::encodeWithLayout(const BlockPixels& pixels, bool flip, bool differential, const int tables[2],
                                        uint8_t* out) {
    static const BaseTable baseTable;
    const int bits = differential ? 5 : 4;
    const uint8_t* nearest = baseTable.nearest[differential ? 1 : 0];
#if defined(__SSE2__)
    HalfLanes lanes[2];
    gatherLanes(pixels, flip, lanes);
    const BaseFit first = fitHalf(lanes[0], nearest, bits, tables[0], nullptr);
    const BaseFit second = fitHalf(lanes[1], nearest, bits, tables[1], differential ? &first.base : nullptr);
    const int firstBase[3] = {first.base.r, first.base.g, first.base.b};
    const int secondBase[3] = {second.base.r, second.base.g, second.base.b};
    const IndexFit* fits[2] = {&first.fit, &second.fit};
    const int* quantised[2] = {firstBase, secondBase};
#else
    LayoutHalf halves[2];
    for (int h = 0; h < 2; ++h) {
        static const HalfPlaceTable placeTable;
        const HalfPlaces& places = placeTable.places[flip ? 1 : 0][h];
        HalfChannels channels;
        for (int p = 0; p < 8; ++p) {
            const Rgba& pixel = pixels[places.texel[p]];
            channels.values[0][p] = pixel.r, channels.values[1][p] = pixel.g, channels.values[2][p] = pixel.b;
        }
        int sum[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            for (int p = 0; p < 8; ++p) sum[c] += channels.values[c][p];
        }
        LayoutHalf& half = halves[h];
        for (int c = 0; c < 3; ++c) half.quantised[c] = nearest[sum[c]];
        if (h == 1 && differential) keepWithinDelta(halves[0].quantised, half.quantised);
        half.fit = fitQuantised(channels, places, half.quantised, bits, tables[h]);
        // The mean suits the modifiers only when they cancel out; the mean of the
        // pixels less their modifiers is the base that fits the indices just chosen.
        int refit[3];
        for (int c = 0; c < 3; ++c) refit[c] = nearest[std::min(std::max(sum[c] - half.fit.modifierSum, 0), 8 * 255)];
        if (h == 1 && differential) keepWithinDelta(halves[0].quantised, refit);
        if (std::equal(refit, refit + 3, half.quantised)) continue;
        const IndexFit refitted = fitQuantised(channels, places, refit, bits, tables[h]);
        if (refitted.error >= half.fit.error) continue;
        half.fit = refitted;
        std::copy(refit, refit + 3, half.quantised);
    }
    const IndexFit* fits[2] = {&halves[0].fit, &halves[1].fit};
    const int* quantised[2] = {halves[0].quantised, halves[1].quantised};
#endif
    for (int c = 0; c < 3; ++c) {
        const int first = quantised[0][c];
        const int second = quantised[1][c];
        out[c] = static_cast<uint8_t>(differential ? (first << 3) | ((second - first) & 7) : (first << 4) | second);
    }
    out[3] = static_cast<uint8_t>((tables[0] << 5) | (tables[1] << 2) | (differential ? 2 : 0) | (flip ? 1 : 0));
    const uint32_t highBits = fits[0]->highBits | fits[1]->highBits;
    const uint32_t lowBits = fits[0]->lowBits | fits[1]->lowBits;
    out[4] = static_cast<uint8_t>(highBits >> 8);
    out[5] = static_cast<uint8_t>(highBits);
    out[6] = static_cast<uint8_t>(lowBits >> 8);
    out[7] = static_cast<uint8_t>(lowBits);
    return fits[0]->error + fits[1]->error;
}

void Etc1BlockEncoder::decode(const uint8_t* block, BlockPixels& pixels) {
    const bool flip = (block[3] & 1) != 0;
    const bool differential = (block[3] & 2) != 0;
    const int tables[2] = {block[3] >> 5, (block[3] >> 2) & 7};
    int bases[2][3];
    for (int c = 0; c < 3; ++c) {
        if (differential) {
            const int first = block[c] >> 3;
            const int delta = ((block[c] & 7) ^ 4) - 4;  // 3-bit two's complement
            bases[0][c] = etc1Expand5(first);
            bases[1][c] = etc1Expand5((first + delta) & 31);
        } else {
            bases[0][c] = etc1Expand4(block[c] >> 4);
            bases[1][c] = etc1Expand4(block[c] & 15);
        }
    }
    const int highBits = (block[4] << 8) | block[5];
    const int lowBits = (block[6] << 8) | block[7];
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int bit = x * 4 + y;
            const int index = (((highBits >> bit) & 1) << 1) | ((lowBits >> bit) & 1);
            const int half = (flip ? y : x) / 2;
            const int m = modifier(tables[half], index);
            Rgba& pixel = pixels[y * 4 + x];
            for (int c = 0; c < 3; ++c) pixel.set(c, clampToByte(bases[half][c] + m));
            pixel.a = 255;
        }
    }
}

}  // namespace kite::basis
