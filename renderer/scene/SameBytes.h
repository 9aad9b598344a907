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
    for (; i < n; ++i) difference |= static_cast<uint64_t>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace renderer
}  // namespace kite
