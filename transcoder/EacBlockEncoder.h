#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// The 8-byte EAC alpha half of an ETC2 RGBA block: a base value, a multiplier and one
// of 16 modifier tables, searched for the least error.
class EacBlockEncoder {
public:
    static void encodeAlpha(const BlockPixels& pixels, uint8_t* out);
    // As above with the table and multiplier already chosen (by the encoder of a format
    // that carries them as hints): the base centres the table's reach on the block's
    // range, and each pixel takes the nearest modifier.
    static void encodeAlphaWithTable(const BlockPixels& pixels, int table, int multiplier, uint8_t* out);
};

}  // namespace kite::basis
