#pragma once

#include <cstdint>

namespace kite::basis {

// One of ASTC's 21 integer sequence ranges: each value is `bits` plain bits, plus a
// trit or a quint when the range has one.
struct IseRange {
    uint8_t bits;
    bool trit;
    bool quint;
};

constexpr int kIseRangeCount = 21;
inline constexpr IseRange kIseRanges[kIseRangeCount] = {
    {1, false, false}, {0, true, false}, {2, false, false}, {0, false, true}, {1, true, false},
    {3, false, false}, {1, false, true}, {2, true, false},  {4, false, false}, {2, false, true},
    {3, true, false},  {5, false, false}, {3, false, true}, {4, true, false},  {6, false, false},
    {4, false, true},  {5, true, false},  {7, false, false}, {5, false, true}, {6, true, false},
    {8, false, false},
};
constexpr IseRange iseRange(int range) { return kIseRanges[range]; }

// A colour endpoint value of `range` (its plain bits and its trit or quint, 0 when the
// range has neither) as ASTC spreads it over 0..255.
int unquantiseEndpoint(int range, uint32_t bits, uint32_t tritOrQuint);

// A weight stored in `bitCount` plain bits, as ASTC spreads it over 0..64.
int unquantiseWeight(uint32_t value, int bitCount);

// ASTC's LDR interpolation between two 8-bit endpoint values by a 0..64 weight: the
// endpoints widened to 16 bits, the top 8 bits of the result kept.
inline int astcInterpolate(int low, int high, int weight) {
    return ((low * 257 * (64 - weight) + high * 257 * weight + 32) >> 6) >> 8;
}

}  // namespace kite::basis

namespace kite::basis {

// The 8 bits ASTC packs five trits into, and the 7 bits it packs three quints into.
uint32_t astcTritBlock(const uint32_t trits[5]);
uint32_t astcQuintBlock(const uint32_t quints[3]);

}  // namespace kite::basis
