#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kite::basis {

// Reads a byte range as a stream of bits, least significant bit of each byte first.
// Reading past the end yields zero bits and marks the reader as overrun, so a
// damaged stream ends in a checked failure instead of a read outside the buffer.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    // Up to 32 bits, the first bit read in the lowest position.
    uint32_t getBits(unsigned count) {
        const uint32_t value = peekBits(count);
        skipBits(count);
        return value;
    }
    uint32_t getBit() { return getBits(1); }
    // The next `count` bits (up to 32) without consuming them; zeros past the end.
    uint32_t peekBits(unsigned count) {
        if (count == 0) return 0;
        if (available_ < count) refill();
        return static_cast<uint32_t>(buffer_ & (~uint64_t{0} >> (64 - count)));
    }
    void skipBits(unsigned count) {
        if (available_ < count) refill();
        if (available_ < count) {  // only past the end: the buffer holds at least 57 bits otherwise
            overrun_ = true;
            buffer_ = 0;
            available_ = 0;
            return;
        }
        buffer_ = count == 64 ? 0 : buffer_ >> count;
        available_ -= count;
    }
    // The variable-length number of ETC1S slices: groups of `chunkBits` value bits,
    // each followed by a bit that says whether another group follows.
    uint32_t getVlc(unsigned chunkBits);

    bool overrun() const { return overrun_; }

private:
    // Tops the buffer up with whole bytes; past the end the missing bits read as zero
    // but do not count as available.
    // Away from the end, the bytes the loop would take are read as one word: the bits
    // it shifts in above the available ones are the stream's own next bits, so a later
    // refill ORs the same values over them.
    void refill() {
        if (available_ <= 56 && length_ - next_ >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes_ + next_, sizeof word);
            buffer_ |= word << available_;
            const unsigned bytes = (64 - available_) >> 3;
            next_ += bytes;
            available_ += bytes * 8;
            return;
        }
        while (available_ <= 56 && next_ < length_) {
            buffer_ |= uint64_t{bytes_[next_++]} << available_;
            available_ += 8;
        }
    }

    const uint8_t* bytes_;
    size_t length_;
    size_t next_ = 0;
    uint64_t buffer_ = 0;
    unsigned available_ = 0;
    bool overrun_ = false;
};

}  // namespace kite::basis
