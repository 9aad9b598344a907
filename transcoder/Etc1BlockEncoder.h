#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// ETC1 from full colour: the block is split in two halves (side by side or one above
// the other), each with a base colour and one of eight intensity tables; both
// orientations and both base colour encodings are searched for the least error.
class Etc1BlockEncoder {
public:
    // Writes the 8-byte ETC1 block (also a valid ETC2 RGB block) closest to the
    // pixels' colours; alpha is ignored. Returns the block's squared error over the
    // colour channels.
    static int encode(const BlockPixels& pixels, uint8_t* out);
    // As above with the orientation, the base colour encoding and both halves' tables
    // already chosen (by the encoder of a format that carries them as hints): each
    // half's base is its mean, and each pixel takes the nearest of its table's four
    // modifiers. Returns the squared error, as encode() does.
    static int encodeWithLayout(const BlockPixels& pixels, bool flip, bool differential, const int tables[2],
                                 uint8_t* out);
    // Decodes an ETC1 block (used by the tests and to measure the encoder's error).
    // Alpha comes out as 255.
    static void decode(const uint8_t* block, BlockPixels& pixels);
};

}  // namespace kite::basis
