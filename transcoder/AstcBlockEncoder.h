#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// Real-time ASTC 4x4 LDR encoding: one partition, a full 4x4 weight grid and 8-bit
// end points. Opaque blocks use RGB end points with 8 weight steps; blocks with alpha
// use RGBA end points, which leaves room for 4 steps.
class AstcBlockEncoder {
public:
    static void encode(const BlockPixels& pixels, uint8_t* out);
};

}  // namespace kite::basis
