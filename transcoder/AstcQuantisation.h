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
IseRange iseRange(int range);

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
