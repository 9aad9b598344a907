/*
 * Splits a 4x4 block into subsets by pure arithmetic, with no stored tables. Each texel goes
 * through partitionOf, which hashes the seed, takes eight multipliers from the hash and lets the
 * subset with the largest score win. Nothing is kept between calls, so the same seed and count
 * give the same pattern.
 */
#include "transcoder/AstcPartitions.h"

namespace kite::basis {

namespace {

uint32_t partitionHash(uint32_t p) {
    p ^= p >> 15;
    p -= p << 17;
    p += p << 7;
    p += p << 4;
    p ^= p >> 5;
    p += p << 16;
    p ^= p >> 7;
    p ^= p >> 3;
    p ^= p << 6;
    p ^= p >> 17;
    return p;
}

int partitionOf(uint32_t seed, int x, int y, int partitionCount) {
    x <<= 1;  // small blocks
    y <<= 1;
    // Gives each count its own span of hash inputs: seed 5 becomes 1029 for two subsets and 2053
    // for three. The low two bits tested below stay unchanged.
    seed += static_cast<uint32_t>(partitionCount - 1) * 1024;
    const uint32_t rnum = partitionHash(seed);
    int s[8];
    for (int i = 0; i < 8; ++i) {
        const int nibble = static_cast<int>((rnum >> (4 * i)) & 0xF);
        s[i] = nibble * nibble;
    }
    int xShift;  // for the seeds that multiply x: s[0], s[2], s[4], s[6]
    int yShift;  // for those that multiply y
    if (seed & 1) {
        xShift = (seed & 2) ? 4 : 5;
        yShift = partitionCount == 3 ? 6 : 5;
    } else {
        xShift = partitionCount == 3 ? 6 : 5;
        yShift = (seed & 2) ? 4 : 5;
    }
    for (int i = 0; i < 8; i += 2) {
        s[i] >>= xShift;
        s[i + 1] >>= yShift;
    }
    // z is 0 for 2D blocks, so the z seeds drop out.
    const int a = static_cast<int>((s[0] * x + s[1] * y + (rnum >> 14)) & 0x3F);
    const int b = static_cast<int>((s[2] * x + s[3] * y + (rnum >> 10)) & 0x3F);
    const int c = partitionCount < 3 ? 0 : static_cast<int>((s[4] * x + s[5] * y + (rnum >> 6)) & 0x3F);
    const int d = partitionCount < 4 ? 0 : static_cast<int>((s[6] * x + s[7] * y + (rnum >> 2)) & 0x3F);
    // Ties go to the lower index, so scores left at 0 for absent subsets can't win.
    if (a >= b && a >= c && a >= d) return 0;
    if (b >= c && b >= d) return 1;
    if (c >= d) return 2;
    return 3;
}

}  // namespace

PartitionPattern astcPartitionPattern(uint32_t seed, int partitionCount) {
    PartitionPattern pattern{};
    for (int i = 0; i < 16; ++i) pattern[i] = static_cast<uint8_t>(partitionOf(seed, i % 4, i / 4, partitionCount));
    return pattern;
}

}  // namespace kite::basis
