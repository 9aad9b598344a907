/*
 * Turns a DDS file in memory into an image record whose blocks stay compressed for the GPU. The
 * header is checked for length, block format, device support and image size before anything is
 * allocated. Everything after the header is then copied as one pixel block, and that copy is cut
 * into mip levels, so it has to exist before the split. A failed step returns false and may leave
 * the record partly filled, so callers pass a fresh one and drop it on failure.
 */
#include "foundation/image/DdsReader.h"

#include <algorithm>
#include <cstring>

#include "foundation/Configuration.h"
#include "foundation/Log.h"
#include "foundation/image/ByteView.h"

namespace kite {

bool DdsReader::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    ByteView header(bytes, length);
    // The length test covers the whole header because the later `at` calls have no bounds check of
    // their own, unlike the numeric reads.
    if (!header.has(0, kHeaderSize) || !header.matches(0, "DDS", 3)) {
        kite::log("DDS image: the file is shorter than its %zu-byte header", kHeaderSize);
        return false;
    }
    const ImagePixelFormat format = formatOfCode(header.at(84));
    if (format == ImagePixelFormat::NONE) {
        // Anything but DXT1/3/5 would reach texture creation without a GL format.
        kite::log("DDS image: compression '%.4s' is not DXT1, DXT3 or DXT5", reinterpret_cast<const char*>(header.at(84)));
        return false;
    }
    if (!Configuration::getInstance()->supportsS3TC()) {
        // The blocks would reach GL in a format it cannot sample: an empty texture.
        kite::log("DDS image: this device cannot sample S3TC (%.4s) textures", reinterpret_cast<const char*>(header.at(84)));
        return false;
    }
    const uint32_t height = header.le32(12);
    const uint32_t width = header.le32(16);
    if (width == 0 || height == 0 || width > ImageContent::kMaxSide || height > ImageContent::kMaxSide) {
        kite::log("DDS image: image size %ux%u is outside 1..%d", width, height, ImageContent::kMaxSide);
        return false;
    }
    out.renderFormat = format;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    if (!out.copyPixels("DDS image", header.at(kHeaderSize), header.bytesFrom(kHeaderSize))) return false;
    const uint32_t declaredLevels = header.le32(28);
    // A declared count of 0 or 1 means the base image alone, and larger counts are capped at the
    // record's capacity: 40 becomes 16. The loop in splitLevels may stop sooner, once both sides
    // have shrunk to zero.
    const int32_t levels = declaredLevels < 2 ? 1 : static_cast<int32_t>(std::min<uint32_t>(declaredLevels, ImageContent::kMaxMipmaps));
    return splitLevels(out, levels);
}

ImagePixelFormat DdsReader::formatOfCode(const unsigned char* fourCC) {
    if (memcmp(fourCC, "DXT1", 4) == 0) return ImagePixelFormat::DXT1;
    if (memcmp(fourCC, "DXT3", 4) == 0) return ImagePixelFormat::DXT3;
    if (memcmp(fourCC, "DXT5", 4) == 0) return ImagePixelFormat::DXT5;
    return ImagePixelFormat::NONE;
}

bool DdsReader::splitLevels(ImageContent& out, int32_t levelCount) {
    const int64_t blockBytes = out.renderFormat == ImagePixelFormat::DXT1 ? 8 : 16;
    int64_t width = out.width;
    int64_t height = out.height;
    int64_t offset = 0;
    for (int32_t level = 0; level < levelCount && (width != 0 || height != 0); ++level) {
        // Blocks cover 4x4 pixels, so sides round up to whole blocks and a side already halved to
        // 0 still takes one. An 8x2 DXT5 image needs 2x1 blocks, 32 bytes, then 16 bytes each for
        // 4x1, 2x0 and 1x0; at 0x0 the loop ends even if more levels were declared.
        const int64_t size = std::max<int64_t>(1, (width + 3) / 4) * std::max<int64_t>(1, (height + 3) / 4) * blockBytes;
        if (!out.addMipmap(offset, size)) {
            kite::log("DDS image: mip level %d needs %lld bytes but only %lld remain", level,
                      static_cast<long long>(size), static_cast<long long>(out.dataLength() - offset));
            return false;
        }
        offset += size;
        width >>= 1;
        height >>= 1;
    }
    return true;
}

}  // namespace kite
