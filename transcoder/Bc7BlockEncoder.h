#pragma once

#include <cstdint>

#include "transcoder/BlockPixels.h"

namespace kite::basis {

// Real-time BC7 encoding in mode 6: one RGBA line with 7-bit end points plus a
// p-bit each, and 16 interpolation steps.
class Bc7BlockEncoder {
public:
    static void encode(const BlockPixels& pixels, uint8_t* out);
};

}  // namespace kite::basis
