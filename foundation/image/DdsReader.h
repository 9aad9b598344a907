#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite {

// Reader of DDS files holding S3TC (DXT1, DXT3, DXT5) blocks with their mip levels.
class DdsReader {
public:
    static constexpr size_t kHeaderSize = 128;

    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);

private:
    static ImagePixelFormat formatOfCode(const unsigned char* fourCC);
    static bool splitLevels(ImageContent& out, int32_t levelCount);
};

}  // namespace kite
