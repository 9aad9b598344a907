/*
 * Converts between ASTC's packed integers and the values they stand for. Packing has no formula of
 * its own: on first use, PackingTables runs the two unpack functions over all possible blocks and
 * records the inverse, which astcTritBlock and astcQuintBlock then look up. Unquantising is
 * separate and stateless, using bit replication for plain-bit ranges and a scaled sum with a
 * mirroring step for trit and quint ranges.
 */
#include "transcoder/AstcQuantisation.h"

#include <array>

namespace kite::basis {

namespace {

uint32_t bit(uint32_t value, int index) { return (value >> index) & 1; }

// Repeats the top bits of a `bitCount`-bit value until `width` bits are filled.
uint32_t replicate(uint32_t value, int bitCount, int width) {
    // Whole copies are appended until there are enough bits, then the surplus is shifted out: 5 in
    // 3 bits, widened to 8, becomes 101101101 and then 10110110, or 182. A bitCount of 0 would
    // never end the loop.
    uint32_t result = 0;
    int filled = 0;
    while (filled < width) {
        result = (result << bitCount) | value;
        filled += bitCount;
    }
    return result >> (filled - width);
}

// The B term of ASTC's trit and quint unquantisation: the value's bits above the
// lowest, spread over 9 bits in the pattern each width prescribes.
uint32_t spreadBits(uint32_t m, int bitCount, bool trit) {
    const uint32_t b = bit(m, 1), c = bit(m, 2), d = bit(m, 3), e = bit(m, 4), f = bit(m, 5);
    if (trit) {
        switch (bitCount) {
        case 2: return (b << 8) | (b << 4) | (b << 2) | (b << 1);
        case 3: return (c << 8) | (b << 7) | (c << 3) | (b << 2) | (c << 1) | b;
        case 4: return (d << 8) | (c << 7) | (b << 6) | (d << 2) | (c << 1) | b;
        case 5: return (e << 8) | (d << 7) | (c << 6) | (b << 5) | (e << 1) | d;
        case 6: return (f << 8) | (e << 7) | (d << 6) | (c << 5) | (b << 4) | f;
        default: return 0;
        }
    }
    switch (bitCount) {
    case 2: return (b << 8) | (b << 3) | (b << 2);
    case 3: return (c << 8) | (b << 7) | (c << 2) | (b << 1) | c;
    case 4: return (d << 8) | (c << 7) | (b << 6) | (d << 1) | c;
    case 5: return (e << 8) | (d << 7) | (c << 6) | (b << 5) | e;
    default: return 0;
    }
}

// ASTC's unpacking of a trit block (8 bits, five trits) and a quint block (7 bits,
// three quints); packing is its inverse.
void unpackTritBlock(uint32_t t, uint32_t trits[5]) {
    // A two-bit field can hold 3 but a trit can't, so all-ones fields mark where a trit is 2 and
    // its bits are reused. Block 28 has bits 2 to 4 set, so trits 3 and 4 are 2, c is 0 and the
    // other trits are 0.
    uint32_t c;
    if (((t >> 2) & 7) == 7) {
        c = (((t >> 5) & 7) << 2) | (t & 3);
        trits[4] = 2;
        trits[3] = 2;
    } else {
        c = t & 0x1F;
        if (((t >> 5) & 3) == 3) {
            trits[4] = 2;
            trits[3] = bit(t, 7);
        } else {
            trits[4] = bit(t, 7);
            trits[3] = (t >> 5) & 3;
        }
    }
    if ((c & 3) == 3) {
        trits[2] = 2;
        trits[1] = bit(c, 4);
        trits[0] = (bit(c, 3) << 1) | (bit(c, 2) & ~bit(c, 3) & 1);
    } else if (((c >> 2) & 3) == 3) {
        trits[2] = 2;
        trits[1] = 2;
        trits[0] = c & 3;
    } else {
        trits[2] = bit(c, 4);
        trits[1] = (c >> 2) & 3;
        // The mask turns a field value of 3 into 2, which keeps every trit, and so the table key
        // built from them, in range.
        trits[0] = (bit(c, 1) << 1) | (bit(c, 0) & ~bit(c, 1) & 1);
    }
}

void unpackQuintBlock(uint32_t q, uint32_t quints[3]) {
    if (((q >> 1) & 3) == 3 && ((q >> 5) & 3) == 0) {
        quints[2] = (bit(q, 0) << 2) | ((bit(q, 4) & ~bit(q, 0) & 1) << 1) | (bit(q, 3) & ~bit(q, 0) & 1);
        quints[1] = 4;
        quints[0] = 4;
        return;
    }
    uint32_t c;
    if (((q >> 1) & 3) == 3) {
        // Bits 5 and 6 are not both clear here, so their complement is at most 2 and the low three
        // bits of c stay at or below 5.
        quints[2] = 4;
        c = (((q >> 3) & 3) << 3) | ((~(q >> 5) & 3) << 1) | bit(q, 0);
    } else {
        quints[2] = (q >> 5) & 3;
        c = q & 0x1F;
    }
    if ((c & 7) == 5) {
        quints[1] = 4;
        quints[0] = (c >> 3) & 3;
    } else {
        quints[1] = (c >> 3) & 3;
        quints[0] = c & 7;
    }
}

struct PackingTables {
    std::array<uint8_t, 243> tritBlocks{};
    std::array<uint8_t, 125> quintBlocks{};
    PackingTables() {
        // Several blocks unpack alike; the first is as good as any.
        std::array<bool, 243> tritSeen{};
        // Going upwards makes the lowest matching block win, so the output is the same on every
        // run. The key reads the digits in base 3 with the first trit least significant;
        // astcTritBlock has to build it the same way.
        for (uint32_t t = 0; t < 256; ++t) {
            uint32_t trits[5];
            unpackTritBlock(t, trits);
            const uint32_t key = trits[0] + 3 * (trits[1] + 3 * (trits[2] + 3 * (trits[3] + 3 * trits[4])));
            if (!tritSeen[key]) tritSeen[key] = true, tritBlocks[key] = static_cast<uint8_t>(t);
        }
        std::array<bool, 125> quintSeen{};
        for (uint32_t q = 0; q < 128; ++q) {
            uint32_t quints[3];
            unpackQuintBlock(q, quints);
            const uint32_t key = quints[0] + 5 * (quints[1] + 5 * quints[2]);
            if (!quintSeen[key]) quintSeen[key] = true, quintBlocks[key] = static_cast<uint8_t>(q);
        }
    }
};

const PackingTables& packingTables() {
    // Built on the first call, and the language makes that initialisation happen once even with
    // several threads.
    static const PackingTables tables;
    return tables;
}

}  // namespace

// Each trit must be 0 to 2, as the index is not checked. Trits 0, 0, 0, 2, 2 give key 54 + 162 =
// 216, which holds block 28.
uint32_t astcTritBlock(const uint32_t trits[5]) {
    return packingTables().tritBlocks[trits[0] + 3 * (trits[1] + 3 * (trits[2] + 3 * (trits[3] + 3 * trits[4])))];
}

// Each quint must be 0 to 4. Quints 4, 4, 0 give key 24, which holds block 6.
uint32_t astcQuintBlock(const uint32_t quints[3]) {
    return packingTables().quintBlocks[quints[0] + 5 * (quints[1] + 5 * quints[2])];
}

int unquantiseEndpoint(int range, uint32_t bits, uint32_t tritOrQuint) {
    const IseRange r = kIseRanges[range];
    if (!r.trit && !r.quint) return static_cast<int>(replicate(bits, r.bits, 8));
    // The step between trit/quint levels for each bit width.
    static constexpr uint32_t kTritScale[7] = {0, 204, 93, 44, 22, 11, 5};
    static constexpr uint32_t kQuintScale[6] = {0, 113, 54, 26, 13, 6};
    // The lowest bit mirrors the scale instead of adding to it. With one bit and trit 2, the sum
    // is 408: bit 0 gives 408 >> 2 = 102, while bit 1 inverts it to 103 and gives 128 + 25 = 153,
    // so the pair adds up to 255.
    const uint32_t a = (bits & 1) ? 0x1FF : 0;
    const uint32_t scale = r.trit ? kTritScale[r.bits] : kQuintScale[r.bits];
    uint32_t t = tritOrQuint * scale + spreadBits(bits, r.bits, r.trit);
    t ^= a;
    return static_cast<int>((a & 0x80) | (t >> 2));
}

int unquantiseWeight(uint32_t value, int bitCount) {
    const uint32_t spread = replicate(value, bitCount, 6);
    // Replication stops at 63, so the upper half moves up by one to let the top weight reach 64
    // and select the high end exactly. For 3 bits, 3 stays 27, 4 goes from 36 to 37 and 7 becomes
    // 64.
    return static_cast<int>(spread > 32 ? spread + 1 : spread);
}

}  // namespace kite::basis
