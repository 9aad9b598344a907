#pragma once

#include <cstdint>

namespace spine {

// A colour channel of 0 to 255 as its vertex byte: truncated toward zero, low 8 bits kept.
inline uint8_t vertexColorByte(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(value));
}

// r, g, b, a bytes in memory order (the vertex buffers are little-endian).
inline uint32_t packVertexColor(float r, float g, float b, float a) {
    return static_cast<uint32_t>(vertexColorByte(r)) | static_cast<uint32_t>(vertexColorByte(g)) << 8 |
           static_cast<uint32_t>(vertexColorByte(b)) << 16 | static_cast<uint32_t>(vertexColorByte(a)) << 24;
}

}  // namespace spine
