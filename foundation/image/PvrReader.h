#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image/ImageContent.h"

namespace kite {

// Reader of PVR texture containers, versions 2 and 3: GPU-ready pixels with their mip
// levels laid out one after another.
class PvrReader {
public:
    static constexpr size_t kHeaderSize = 52;

    static bool isVersion2(const unsigned char* bytes, size_t length);
    static bool isVersion3(const unsigned char* bytes, size_t length);
    // Version 2 is tried first, then version 3.
    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);

private:
    // How a format's level size is counted: in blocks of blockWidth x blockHeight pixels.
    struct LevelGeometry {
        int32_t blockWidth;
        int32_t blockHeight;
        // PVRTC levels never shrink below 2 x 2 blocks.
        bool atLeastTwoBlocks;
    };

    static bool decodeVersion2(const unsigned char* bytes, size_t length, ImageContent& out);
    static bool decodeVersion3(const unsigned char* bytes, size_t length, ImageContent& out);
    static ImagePixelFormat formatOfVersion2Type(uint32_t pixelType);
    static ImagePixelFormat formatOfVersion3Code(uint64_t pixelFormat);
    // The device-format choice: a format the device cannot sample is refused, because
    // relabelling it would hand the GPU less data than the new format needs.
    static bool deviceAccepts(ImagePixelFormat format);
    static bool takeFormat(ImagePixelFormat format, ImageContent& out);
    static LevelGeometry geometryOf(ImagePixelFormat format);
    static int64_t levelSize(const LevelGeometry& geometry, int32_t width, int32_t height, int32_t bitsPerPixel);
    // Splits the pixel data into levels; `levelLimit` bounds the count and `dataLimit`
    // the bytes the levels may take. A level that does not fit fails the file.
    static bool splitLevels(ImageContent& out, int32_t levelLimit, int64_t dataLimit, bool stopAtDataEnd);
};

}  // namespace kite
