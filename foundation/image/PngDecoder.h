#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite {

// PNG decoding with libpng. Palettes, transparency chunks, small and 16-bit samples are
// all expanded to 8-bit grey, grey-alpha, RGB or RGBA, delivered straight (not
// premultiplied) as PNG stores them.
class PngDecoder {
public:
    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);
};

}  // namespace kite
