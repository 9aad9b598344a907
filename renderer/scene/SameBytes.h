#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kite {
namespace renderer {

// Inline for the few dozen bytes of one sprite, where a call to memcmp costs more than
// the comparison.
inline bool sameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    uint64_t difference = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        difference |= x ^ y;
    }
    if (i + 4 <= n) {
        uint32_t x, y;
        std::memcpy(&x, a + i, 4);
        std::memcpy(&y, b + i, 4);
        difference |= x ^ y;
        i += 4;
    }
    for (; i < n; ++i) difference |= static_cast<uint64_t>(a[i] ^ b[i]);
    return difference == 0;
}

// The same for the sizes of a plain quad sprite (four vertices of position, uv and colour;
// six indices), where a size known at compile time unrolls into a few wide compares.
inline bool sameSpriteBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    switch (n) {
        case 12:
            return sameBytes(a, b, 12);
        case 80:
            return sameBytes(a, b, 80);
        default:
            return sameBytes(a, b, n);
    }
}

// A copy of those sizes, unrolled the same way instead of a call to memcpy.
inline void copySpriteBytes(uint8_t* to, const uint8_t* from, size_t n) {
    if (n == 80) {
        std::memcpy(to, from, 80);
    } else {
        std::memcpy(to, from, n);
    }
}

}  // namespace renderer
}  // namespace kite
