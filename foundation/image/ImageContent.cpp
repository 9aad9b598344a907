/*
 * Gives decoders the pixel storage of an image record, either zeroed for them to draw into or
 * copied from data that is used as stored. Both ways check their input, allocate, and hand the
 * buffer to `pixels`; the render format is left to the decoder. Mip levels are added afterwards,
 * since each one points into the buffer held at that moment.
 */
#include "foundation/image/ImageContent.h"

#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/image/ImageLimits.h"

namespace kite {

bool ImageContent::allocateRaster(const char* what, int64_t rasterWidth, int64_t rasterHeight,
                                  int bytesPerPixel) {
    if (rasterWidth <= 0 || rasterHeight <= 0 || rasterWidth > kMaxSide || rasterHeight > kMaxSide) {
        kite::log("%s: image size %lldx%lld is outside 1..%d", what, static_cast<long long>(rasterWidth),
                  static_cast<long long>(rasterHeight), kMaxSide);
        return false;
    }
    // The side check above keeps this product small: the largest 4-byte raster is 16384 x 16384 x
    // 4, exactly 1 GiB. The limits are asked before calloc, so a refused image costs no memory.
    const size_t size = static_cast<size_t>(rasterWidth) * static_cast<size_t>(rasterHeight) *
                        static_cast<size_t>(bytesPerPixel);
    if (!ImageLimits::admit(what, rasterWidth, rasterHeight, size)) return false;
    auto* bytes = static_cast<unsigned char*>(calloc(size, 1));
    if (bytes == nullptr) {
        kite::log("%s: out of memory for %zu bytes of pixels", what, size);
        return false;
    }
    pixels.adoptBuffer(bytes, static_cast<int64_t>(size));
    width = static_cast<int32_t>(rasterWidth);
    height = static_cast<int32_t>(rasterHeight);
    return true;
}

bool ImageContent::copyPixels(const char* what, const unsigned char* bytes, size_t length) {
    // Handled apart from a failed allocation, because malloc(0) may return null and would be
    // logged as lack of memory.
    if (length == 0) {
        kite::log("%s: the file holds no pixel data", what);
        return false;
    }
    auto* copy = static_cast<unsigned char*>(malloc(length));
    if (copy == nullptr) {
        kite::log("%s: out of memory for %zu bytes of pixels", what, length);
        return false;
    }
    memcpy(copy, bytes, length);
    pixels.adoptBuffer(copy, static_cast<int64_t>(length));
    return true;
}

bool ImageContent::addMipmap(int64_t offset, int64_t length) {
    // `offset` is compared with the data length before the subtraction, so the remainder is never
    // negative and a huge `length` cannot overflow a sum. With 100 bytes of data, offset 64
    // accepts length 36 and refuses 37. The INT32_MAX test guards the narrowing to the 32-bit
    // fields below. A refusal leaves the level count unchanged.
    if (mipmapCount >= kMaxMipmaps || offset < 0 || length < 0 || offset > dataLength() ||
        length > dataLength() - offset || offset + length > INT32_MAX) {
        return false;
    }
    MipmapInfo& level = mipmaps[mipmapCount++];
    level.address = data() + offset;
    level.offset = static_cast<int32_t>(offset);
    level.len = static_cast<int32_t>(length);
    return true;
}

}  // namespace kite
