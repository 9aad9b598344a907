#include "transcoder/EacBlockEncoder.h"

#include <algorithm>
#include <cmath>

namespace kite::basis {

namespace {

constexpr int kModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};
// Table 13 has a zero modifier, which keeps a constant block exact.
constexpr int kFlatTable = 13;

struct Choice {
    int base = 0;
    int multiplier = 1;
    int table = kFlatTable;
    int error = 1 << 30;
};

// The distinct alpha values of a block with how often each occurs: transcoded
// blocks hold few of them, so each candidate is scored per value, not per pixel.
struct AlphaHistogram {
    int values[16];
    int counts[16];
    int size = 0;

    explicit AlphaHistogram(const BlockPixels& pixels) {
        for (const Rgba& p : pixels) {
            int k = 0;
            while (k < size && values[k] != p.a) ++k;
            if (k == size) values[size] = p.a, counts[size++] = 0;
            ++counts[k];
        }
    }
};

int nearestModifier(int value, int base, int multiplier, int table, int* squaredError = nullptr) {
    int best = 0, bestError = 1 << 30;
    for (int m = 0; m < 8; ++m) {
        const int d = clampToByte(base + kModifiers[table][m] * multiplier) - value;
        if (d * d < bestError) bestError = d * d, best = m;
    }
    if (squaredError != nullptr) *squaredError = bestError;
    return best;
}

void evaluate(const AlphaHistogram& alphas, int base, int multiplier, int table, Choice& best) {
    int error = 0;
    for (int k = 0; k < alphas.size && error < best.error; ++k) {
        int squared = 0;
        nearestModifier(alphas.values[k], base, multiplier, table, &squared);
        error += squared * alphas.counts[k];
    }
    if (error < best.error) best = {base, multiplier, table, error};
}

void write(const BlockPixels& pixels, const Choice& choice, uint8_t* out) {
    out[0] = static_cast<uint8_t>(choice.base);
    out[1] = static_cast<uint8_t>((choice.multiplier << 4) | choice.table);
    // The eight values the block can take, and the nearest of them (the first of equal
    // ones) for every pixel, taken value by value so the sixteen pixels' steps run side
    // by side without a branch.
    int candidates[8];
    for (int m = 0; m < 8; ++m) candidates[m] = clampToByte(choice.base + kModifiers[choice.table][m] * choice.multiplier);
    int alphas[16], best[16], bestError[16];
    for (int i = 0; i < 16; ++i) {
        alphas[i] = pixels[(i & 3) * 4 + (i >> 2)].a;  // EAC numbers its pixels column by column
        best[i] = 0;
        bestError[i] = 1 << 30;
    }
    for (int m = 0; m < 8; ++m) {
        for (int i = 0; i < 16; ++i) {
            const int d = candidates[m] - alphas[i];
            const bool nearer = d * d < bestError[i];
            bestError[i] = nearer ? d * d : bestError[i];
            best[i] = nearer ? m : best[i];
        }
    }
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits = (bits << 3) | static_cast<uint64_t>(best[i]);
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
}

}  // namespace

namespace {

bool isFlat(const BlockPixels& pixels) {
    bool flat = true;
    for (const Rgba& p : pixels) flat &= p.a == pixels[0].a;
    return flat;
}

// A flat block is the base with the flat table's zero modifier, as the search finds it:
// every pixel takes the one index nearest the base.
void writeFlat(int alpha, uint8_t* out) {
    const Choice flat{alpha, 1, kFlatTable, 0};
    const uint64_t index = static_cast<uint64_t>(nearestModifier(alpha, flat.base, flat.multiplier, flat.table));
    out[0] = static_cast<uint8_t>(flat.base);
    out[1] = static_cast<uint8_t>((flat.multiplier << 4) | flat.table);
    const uint64_t bits = index * 0x249249249249ull;  // the index in all sixteen 3-bit fields
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
}

}  // namespace

void EacBlockEncoder::encodeAlpha(const BlockPixels& pixels, uint8_t* out) {
    if (isFlat(pixels)) {
        writeFlat(pixels[0].a, out);
        return;
    }
    const AlphaHistogram alphas(pixels);
    int low = 255, high = 0;
    for (int k = 0; k < alphas.size; ++k) low = std::min(low, alphas.values[k]), high = std::max(high, alphas.values[k]);
    Choice best;
    best.base = low;
    best.error = 0;
    if (high > low) {
        best.error = 1 << 30;
        for (int table = 0; table < 16; ++table) {
            const int spread = kModifiers[table][7] - kModifiers[table][3];
            const int centre = kModifiers[table][7] + kModifiers[table][3];
            const int guess = static_cast<int>(std::lround(static_cast<double>(high - low) / spread));
            for (int multiplier = guess - 1; multiplier <= guess + 1; ++multiplier) {
                if (multiplier < 1 || multiplier > 15) continue;
                const int base = clampToByte(static_cast<int>(std::lround((low + high - centre * multiplier) / 2.0)));
                evaluate(alphas, base, multiplier, table, best);
            }
        }
    }
    write(pixels, best, out);
}

void EacBlockEncoder::encodeAlphaWithTable(const BlockPixels& pixels, int table, int multiplier, uint8_t* out) {
    int low = 255, high = 0;
    for (const Rgba& p : pixels) low = std::min<int>(low, p.a), high = std::max<int>(high, p.a);
    // A flat block is exact with the searching encoder's zero modifier; a multiplier of
    // zero reaches no value but the base.
    if (low == high || multiplier == 0) {
        encodeAlpha(pixels, out);
        return;
    }
    const int centre = kModifiers[table][7] + kModifiers[table][3];
    Choice choice;
    choice.table = table;
    choice.multiplier = multiplier;
    choice.base = clampToByte((low + high - centre * multiplier + 1) >> 1);
    write(pixels, choice, out);
}

}  // namespace kite::basis
