#pragma once

#include <array>
#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// Real-time BC7 encoding. The single-line modes (6: one RGBA line; 5: an RGB line and
// a separate alpha line) are always tried; blocks one line cannot describe also try
// the partitioned modes (1 and 3 for opaque colour in two subsets, 0 and 2 in three,
// 7 for two RGBA subsets) on the few shapes a cheap estimate ranks best. The block
// with the least squared error is written.
class Bc7BlockEncoder {
public:
    static void encode(const BlockPixels& pixels, uint8_t* out);
    // As above, for callers that already know how the block splits: `subsetHint` maps
    // each texel (row by row) to one of `subsetCount` subsets. When a BC7 shape splits
    // the block the same way (whatever the subsets are numbered) it is tried as well.
    // A null hint or a count of 1 is the same as no hint.
    static void encode(const BlockPixels& pixels, const std::array<uint8_t, 16>* subsetHint, int subsetCount,
                       uint8_t* out);
    // Mode 6 alone: one RGBA line through the block's colours, 16 steps.
    static void encodeSingleLine(const BlockPixels& pixels, uint8_t* out);
    // Mode 6 on a line whose ends are known, for pixels that lie on it.
    static void encodeLine(const BlockPixels& pixels, const Rgba& low, const Rgba& high, uint8_t* out);
    // Mode 5 alone: an RGB line and an alpha line, each of 4 steps.
    static void encodeSeparateLines(const BlockPixels& pixels, uint8_t* out);
    // Decodes a BC7 block of any mode (used by the tests and to measure the encoder's
    // error). The reserved mode decodes as transparent black.
    static void decode(const uint8_t* block, BlockPixels& pixels);
};

}  // namespace kite::basis
