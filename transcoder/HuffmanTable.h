#pragma once

#include <cstdint>
#include <vector>

#include "transcoder/BitReader.h"

namespace kite::basis {

// A canonical prefix code as Deflate defines it, built from code lengths. ETC1S
// files store every such table compressed: its code lengths are themselves prefix
// coded, with run-length symbols for zeros and repeats.
class HuffmanTable {
public:
    static constexpr unsigned kMaxCodeLength = 16;
    static constexpr unsigned kMaxSymbols = 1u << 14;

    // Reads one stored table; false on a malformed or truncated description.
    bool read(BitReader& bits);
    // False when the lengths describe an over-full code.
    bool build(const std::vector<uint8_t>& codeLengths);

    // The next symbol, or -1 when the bits match no code (or the stream ended).
    int decode(BitReader& bits) const {
        const uint32_t entry = fast_.empty() ? 0 : fast_[bits.peekBits(kFastBits)];
        if (entry == 0) return decodeLong(bits);
        bits.skipBits(entry >> 16);
        return bits.overrun() ? -1 : static_cast<int>(entry & 0xFFFF);
    }
    unsigned symbolCount() const { return symbolCount_; }

private:
    // Codes up to this long are found with one look at the next bits. The selector
    // model of a large codebook gives many codes of 13 bits; one more bit keeps them off
    // the slow path for a table of 32 KB.
    static constexpr unsigned kFastBits = 13;

    void buildFastTable(const std::vector<uint8_t>& codeLengths);
    int decodeLong(BitReader& bits) const;

    uint16_t countPerLength_[kMaxCodeLength + 1] = {};
    // Per length: the canonical code of its first symbol, and that symbol's place in
    // symbolsByCode_.
    int firstCode_[kMaxCodeLength + 1] = {};
    int firstIndex_[kMaxCodeLength + 1] = {};
    // Indexed by the next kFastBits bits of the stream: the symbol in the low 16 bits and
    // its code length above them; 0 where the code is longer.
    std::vector<uint32_t> fast_;
    std::vector<uint16_t> symbolsByCode_;
    unsigned symbolCount_ = 0;
};

}  // namespace kite::basis
