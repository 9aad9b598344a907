#pragma once

#include <cstdint>
#include <cstring>

namespace kite::basis {

// A byte's bits in reverse order: ASTC lays its weights from the block's top bit down.
inline uint8_t reversedBits(uint8_t byte) {
    byte = static_cast<uint8_t>((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = static_cast<uint8_t>((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return static_cast<uint8_t>((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

// Packs fields into a 128-bit block, least significant bit first, as BC7 and ASTC
// lay out theirs.
class BlockBitWriter {
public:
    explicit BlockBitWriter(uint8_t* block) : block_(block) { std::memset(block_, 0, 16); }

    // The low `count` bits of `value` (up to 32), ORed into the block as one 128-bit
    // word; bits past its end are dropped.
    void put(uint32_t value, unsigned count) {
        const uint64_t bits = count >= 32 ? value : value & ((1u << count) - 1);
        const unsigned position = position_;
        position_ += count;
        if (bits == 0 || position >= 128) return;
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the block is read as a little-endian word");
        unsigned __int128 block;
        std::memcpy(&block, block_, 16);
        block |= static_cast<unsigned __int128>(bits) << position;
        std::memcpy(block_, &block, 16);
    }
    // Sets one bit at an absolute position (ASTC writes its weights from the top down).
    void setBit(unsigned position, uint32_t bit) {
        if (bit) block_[position >> 3] = static_cast<uint8_t>(block_[position >> 3] | (1u << (position & 7)));
    }

private:
    uint8_t* block_;
    unsigned position_ = 0;
};

}  // namespace kite::basis
