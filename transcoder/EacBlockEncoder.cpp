#include "transcoder/EacBlockEncoder.h"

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
constexpr int kFlatIndex = 4;

struct Choice {
    int base = 0;
    int multiplier = 1;
    int table = kFlatTable;
    int indices[16] = {};
    int error = 1 << 30;
};

void evaluate(const BlockPixels& pixels, int base, int multiplier, int table, Choice& best) {
    Choice candidate;
    candidate.base = base, candidate.multiplier = multiplier, candidate.table = table, candidate.error = 0;
    for (int i = 0; i < 16; ++i) {
        int bestError = 1 << 30;
        for (int m = 0; m < 8; ++m) {
            const int d = clampToByte(base + kModifiers[table][m] * multiplier) - pixels[i].a;
            if (d * d < bestError) bestError = d * d, candidate.indices[i] = m;
        }
        candidate.error += bestError;
        if (candidate.error >= best.error) return;
    }
    best = candidate;
}

}  // namespace

void EacBlockEncoder::encodeAlpha(const BlockPixels& pixels, uint8_t* out) {
    int low = 255, high = 0;
    for (const Rgba& p : pixels) {
        if (p.a < low) low = p.a;
        if (p.a > high) high = p.a;
    }
    Choice best;
    best.base = low;
    for (int& index : best.indices) index = kFlatIndex;
    if (high > low) {
        for (int table = 0; table < 16; ++table) {
            const int spread = kModifiers[table][7] - kModifiers[table][3];
            const int centre = (kModifiers[table][7] + kModifiers[table][3]);
            const int guess = static_cast<int>(std::lround(static_cast<double>(high - low) / spread));
            for (int multiplier = guess - 1; multiplier <= guess + 1; ++multiplier) {
                if (multiplier < 1 || multiplier > 15) continue;
                const int base = clampToByte(static_cast<int>(std::lround((low + high - centre * multiplier) / 2.0)));
                evaluate(pixels, base, multiplier, table, best);
            }
        }
    }
    out[0] = static_cast<uint8_t>(best.base);
    out[1] = static_cast<uint8_t>((best.multiplier << 4) | best.table);
    uint64_t bits = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) bits = (bits << 3) | static_cast<uint64_t>(best.indices[y * 4 + x]);  // column order
    }
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
}

}  // namespace kite::basis
