#pragma once

#include <cstdint>

namespace kite {

// The render format of an image's pixel data. The numbers are stable: texture creation
// and script bindings pass them around as plain integers.
enum class ImagePixelFormat : int32_t {
    NONE = -1,
    BGRA8888 = 1,
    RGBA8888 = 2,
    RGB888 = 3,
    RGB565 = 4,
    A8 = 5,
    I8 = 6,
    AI88 = 7,
    RGBA4444 = 8,
    RGB5A1 = 9,
    PVRTC4 = 10,
    PVRTC4A = 11,
    PVRTC2 = 12,
    PVRTC2A = 13,
    ETC1 = 14,
    ETC2_RGB = 15,
    ETC2_RGBA = 16,
    DXT1 = 17,
    DXT3 = 18,
    DXT5 = 19,
    BC7 = 23,
    ASTC_4x4 = 24,
};

// How a render format is uploaded to GL and what its pixels hold.
struct PixelFormatInfo {
    // Compressed formats are uploaded by internal format alone; their format and type
    // carry this marker.
    static constexpr uint32_t kUnusedGLEnum = 0xFFFFFFFFu;

    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int32_t bitsPerPixel;
    bool compressed;
    bool alpha;
};

// The process-wide table of uploadable formats. ETC1 has no row: the devices this runtime
// targets cannot sample it, so an ETC1 image cannot become a texture.
class PixelFormatTable {
public:
    // The row of `format`, or null when the format has none.
    static const PixelFormatInfo* find(ImagePixelFormat format);
};

}  // namespace kite
