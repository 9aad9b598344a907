#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite {

// TIFF decoding with libtiff from memory. Every TIFF becomes top-left RGBA8888 with
// straight colour, as every other format delivers it.
class TiffDecoder {
public:
    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);
};

}  // namespace kite
