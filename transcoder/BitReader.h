#pragma once

#include <cstddef>
#include <cstdint>

namespace kite::basis {

// Reads a byte range as a stream of bits, least significant bit of each byte first.
// Reading past the end yields zero bits and marks the reader as overrun, so a
// damaged stream ends in a checked failure instead of a read outside the buffer.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    // Up to 32 bits, the first bit read in the lowest position.
    uint32_t getBits(unsigned count);
    uint32_t getBit() { return getBits(1); }
    // The variable-length number of ETC1S slices: groups of `chunkBits` value bits,
    // each followed by a bit that says whether another group follows.
    uint32_t getVlc(unsigned chunkBits);

    bool overrun() const { return overrun_; }

private:
    const uint8_t* bytes_;
    size_t length_;
    size_t bitPosition_ = 0;
    bool overrun_ = false;
};

}  // namespace kite::basis
