#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// Real-time ASTC 4x4 LDR encoding with one partition and a full 4x4 weight grid.
// Opaque blocks use RGB end points with 8 weight steps. Blocks with alpha try both an
// RGBA line with 4 steps and a second weight plane for alpha (3 steps each, so alpha
// can vary apart from the colour) and keep whichever decodes closer.
class AstcBlockEncoder {
public:
    static void encode(const BlockPixels& pixels, uint8_t* out);
    // The second-plane form from its parts: 7-bit RGBA ends (the brighter colour second)
    // and each texel's colour and alpha weight (0 to 2), texel by texel.
    static void writeDualPlane(const int ends7[2][4], const int weights[32], uint8_t* out);
};

}  // namespace kite::basis
