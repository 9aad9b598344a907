#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// The 8-byte EAC alpha half of an ETC2 RGBA block: a base value, a multiplier and one
// of 16 modifier tables, searched for the least error.
class EacBlockEncoder {
public:
    static void encodeAlpha(const BlockPixels& pixels, uint8_t* out);
};

}  // namespace kite::basis
