#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite {

// JPEG decoding with libjpeg: greyscale stays one channel (I8), colour becomes RGB888.
// The library refuses to turn CMYK into RGB, so CMYK and YCCK data are decoded as CMYK
// and converted here, including the inverted CMYK that Adobe applications write.
class JpegDecoder {
public:
    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);
    // One row of CMYK to RGB; `inverted` is Adobe's convention of storing 255 - value.
    static void convertCmykRow(const unsigned char* cmyk, unsigned char* rgb, size_t pixels, bool inverted);
};

}  // namespace kite
