#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite {

// WebP decoding with libwebp: images with alpha become straight RGBA8888, the
// others RGB888.
class WebpDecoder {
public:
    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);
};

}  // namespace kite
