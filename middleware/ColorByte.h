#pragma once

#include <cstdint>

namespace kite {
namespace middleware {

// A vertex colour channel as the middleware formats store it: truncated toward zero,
// low 8 bits kept; 0 for a value with no 32-bit integer part.
inline uint8_t colorByte(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(value));
}

}  // namespace middleware
}  // namespace kite
