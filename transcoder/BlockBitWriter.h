#pragma once

#include <cstdint>
#include <cstring>

namespace kite::basis {

// Packs fields into a 128-bit block, least significant bit first, as BC7 and ASTC
// lay out theirs.
class BlockBitWriter {
public:
    explicit BlockBitWriter(uint8_t* block) : block_(block) { std::memset(block_, 0, 16); }

    void put(uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i, ++position_) setBit(position_, (value >> i) & 1);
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
