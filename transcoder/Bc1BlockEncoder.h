#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// Real-time S3TC encoding: the BC1 colour block (always in four-colour mode, so it
// also serves as the colour half of BC3) and the BC3 alpha block.
class Bc1BlockEncoder {
public:
    static void encodeColour(const BlockPixels& pixels, uint8_t* out);
    // encodeColour for four blocks, whose lines are fitted side by side.
    static constexpr int kBlocksAtOnce = 4;
    static void encodeColours(const BlockPixels* const pixels[kBlocksAtOnce], uint8_t* const out[kBlocksAtOnce]);
    static void encodeAlpha(const BlockPixels& pixels, uint8_t* out);
};

}  // namespace kite::basis
