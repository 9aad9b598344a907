#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite {

// TIFF decoding with libtiff from memory. Every TIFF becomes top-left RGBA8888 with
// premultiplied colour, which is how the library delivers associated alpha.
class TiffDecoder {
public:
    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);
};

}  // namespace kite
