#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Data.h"
#include "foundation/image/PixelFormatTable.h"

namespace kite {

// One level of pre-compressed data inside an image's pixel buffer.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int32_t offset = 0;
    int32_t len = 0;
};

// What a decoder produces: the pixels and the facts a texture is made from. Decoders
// fill a fresh record and the image adopts it only when decoding succeeded, so a failed
// decode never leaves a half-filled image behind.
struct ImageContent {
    static constexpr int kMaxMipmaps = 16;
    // Larger images cannot become textures on any GPU this runtime meets, and refusing
    // them up front keeps a forged header from allocating gigabytes.
    static constexpr int32_t kMaxSide = 16384;

    ImageContent() = default;
    // Mipmap addresses point into the pixel block, so the record moves but never copies.
    ImageContent(const ImageContent&) = delete;
    ImageContent& operator=(const ImageContent&) = delete;
    ImageContent(ImageContent&&) = default;
    ImageContent& operator=(ImageContent&&) = default;

    Data pixels;
    int32_t width = 0;
    int32_t height = 0;
    ImagePixelFormat renderFormat = ImagePixelFormat::NONE;
    MipmapInfo mipmaps[kMaxMipmaps];
    int32_t mipmapCount = 0;
    bool premultipliedAlpha = false;

    int64_t dataLength() const { return pixels.getSize(); }
    unsigned char* data() const { return pixels.getBytes(); }

    // Allocates width x height x bytesPerPixel zeroed bytes after checking the size;
    // `what` names the decoder in the log line of a refusal.
    bool allocateRaster(const char* what, int64_t width, int64_t height, int bytesPerPixel);
    // Copies `length` bytes as the pixel data (a zero length is refused).
    bool copyPixels(const char* what, const unsigned char* bytes, size_t length);
    // Records the next level at `offset`; false when it does not lie inside the pixel
    // data or the image already holds kMaxMipmaps levels.
    bool addMipmap(int64_t offset, int64_t length);
};

}  // namespace kite
