#pragma once

#include <cstdint>

#include "middleware/ColorByte.h"

namespace spine {

// A colour channel of 0 to 255 as its vertex byte, as every middleware format stores it.
inline uint8_t vertexColorByte(float value) { return kite::middleware::colorByte(value); }

// r, g, b, a bytes in memory order (the vertex buffers are little-endian).
inline uint32_t packVertexColor(float r, float g, float b, float a) {
    return static_cast<uint32_t>(vertexColorByte(r)) | static_cast<uint32_t>(vertexColorByte(g)) << 8 |
           static_cast<uint32_t>(vertexColorByte(b)) << 16 | static_cast<uint32_t>(vertexColorByte(a)) << 24;
}

}  // namespace spine
