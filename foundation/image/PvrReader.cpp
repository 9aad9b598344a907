/*
 * Turns PVR version 2 and version 3 containers into an ImageContent with its mip levels marked
 * out. Each version has its own header layout and format numbering, but both pass through the same
 * device and table checks and end in the same level splitter. The splitter depends on the format,
 * size and copied data already being in `out`, so those steps come first. A failure part-way
 * returns false and can leave some of the fields of `out` set.
 */
#include "foundation/image/PvrReader.h"

#include <algorithm>

#include "foundation/Configuration.h"
#include "foundation/Log.h"
#include "foundation/image/ByteView.h"

namespace kite {
namespace {

constexpr uint32_t kVersion3Word = 0x03525650;  // "PVR" 3
constexpr uint32_t kPremultipliedFlag = 0x02;

struct Version3Format {
    uint64_t code;
    ImagePixelFormat format;
};

// Channel formats name their channels in the low four bytes and give the bit counts in
// the high four.
constexpr Version3Format kVersion3Formats[] = {
    {0, ImagePixelFormat::PVRTC2},
    {1, ImagePixelFormat::PVRTC2A},
    {2, ImagePixelFormat::PVRTC4},
    {3, ImagePixelFormat::PVRTC4A},
    {6, ImagePixelFormat::ETC1},
    {0x0808080861726762ULL, ImagePixelFormat::BGRA8888},
    {0x0808080861626772ULL, ImagePixelFormat::RGBA8888},
    {0x0404040461626772ULL, ImagePixelFormat::RGBA4444},
    {0x0105050561626772ULL, ImagePixelFormat::RGB5A1},
    {0x0005060500626772ULL, ImagePixelFormat::RGB565},
    {0x0008080800626772ULL, ImagePixelFormat::RGB888},
    {0x0000000800000061ULL, ImagePixelFormat::A8},
    {0x000000080000006CULL, ImagePixelFormat::I8},
    {0x000008080000616CULL, ImagePixelFormat::AI88},
};

// Subtracting 1 and masking clears the lowest set bit: 64 & 63 is 0, but 96 & 95 leaves 64. Zero
// would pass that test, so it is excluded separately.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool isPvrtc(ImagePixelFormat format) {
    return format == ImagePixelFormat::PVRTC2 || format == ImagePixelFormat::PVRTC2A ||
           format == ImagePixelFormat::PVRTC4 || format == ImagePixelFormat::PVRTC4A;
}

// Judges the sides while they are still unsigned, before the decoders cast them to int32_t.
bool hasUsableSize(uint32_t width, uint32_t height, const char* what) {
    if (width == 0 || height == 0 || width > ImageContent::kMaxSide || height > ImageContent::kMaxSide) {
        kite::log("%s: image size %ux%u is outside 1..%d", what, width, height, ImageContent::kMaxSide);
        return false;
    }
    return true;
}

}  // namespace

bool PvrReader::isVersion2(const unsigned char* bytes, size_t length) {
    return ByteView(bytes, length).matches(44, "PVR!", 4);
}

bool PvrReader::isVersion3(const unsigned char* bytes, size_t length) {
    ByteView view(bytes, length);
    return view.has(0, 4) && view.le32(0) == kVersion3Word;
}

// Anything without the version 2 tag goes to decodeVersion3, which checks its own version word and
// returns false for other data.
bool PvrReader::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    if (isVersion2(bytes, length)) return decodeVersion2(bytes, length, out);
    return decodeVersion3(bytes, length, out);
}

bool PvrReader::decodeVersion2(const unsigned char* bytes, size_t length, ImageContent& out) {
    static const char* const kWhat = "PVR v2 image";
    ByteView header(bytes, length);
    if (!header.has(0, kHeaderSize) || !isVersion2(bytes, length)) return false;
    out.premultipliedAlpha = false;
    const uint32_t height = header.le32(4);
    const uint32_t width = header.le32(8);
    if (!hasUsableSize(width, height, kWhat)) return false;
    // Without NPOT support both sides must qualify: 128x64 passes, 100x64 does not.
    if (!Configuration::getInstance()->supportsNPOT() && !(isPowerOfTwo(width) && isPowerOfTwo(height))) {
        kite::log("%s: %ux%u is not a power of two and the GPU needs one", kWhat, width, height);
        return false;
    }
    // Only the low byte of this word selects the format; the bits above it are masked off.
    const uint32_t pixelType = header.le32(16) & 0xFF;
    const ImagePixelFormat format = formatOfVersion2Type(pixelType);
    if (format == ImagePixelFormat::NONE) {
        kite::log("%s: pixel type %u is not supported", kWhat, pixelType);
        return false;
    }
    if (!takeFormat(format, out)) return false;
    // Widened to 64 bits so that a declared size above 2 GB stays positive in the comparison
    // below.
    const int64_t declaredData = header.le32(20);
    if (declaredData > static_cast<int64_t>(header.bytesFrom(kHeaderSize))) {
        kite::log("%s: the header declares %lld bytes of data but the file holds %zu", kWhat,
                  static_cast<long long>(declaredData), header.bytesFrom(kHeaderSize));
        return false;
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    if (!out.copyPixels(kWhat, header.at(kHeaderSize), header.bytesFrom(kHeaderSize))) return false;
    // Levels are cut until the declared data is used up or the limit is reached; bytes after the
    // declared size are copied but belong to no level.
    return splitLevels(out, ImageContent::kMaxMipmaps, declaredData, true);
}

bool PvrReader::decodeVersion3(const unsigned char* bytes, size_t length, ImageContent& out) {
    static const char* const kWhat = "PVR v3 image";
    ByteView header(bytes, length);
    if (!header.has(0, kHeaderSize) || !isVersion3(bytes, length)) return false;
    const uint64_t code = header.le64(8);
    const ImagePixelFormat format = formatOfVersion3Code(code);
    if (format == ImagePixelFormat::NONE) {
        kite::log("%s: pixel format 0x%016llx is not supported", kWhat, static_cast<unsigned long long>(code));
        return false;
    }
    if (!takeFormat(format, out)) return false;
    out.premultipliedAlpha = (header.le32(4) & kPremultipliedFlag) != 0;
    const uint32_t height = header.le32(24);
    const uint32_t width = header.le32(28);
    if (!hasUsableSize(width, height, kWhat)) return false;
    const uint32_t metadataLength = header.le32(48);
    // Must precede the offset computed below, which relies on the metadata lying inside the file.
    // The metadata itself is skipped unread.
    if (!header.has(kHeaderSize, metadataLength)) {
        kite::log("%s: %u bytes of metadata do not fit in the file", kWhat, metadataLength);
        return false;
    }
    const size_t dataOffset = kHeaderSize + metadataLength;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    if (!out.copyPixels(kWhat, header.at(dataOffset), header.bytesFrom(dataOffset))) return false;
    // Clamped while unsigned: a count of 0xFFFFFFFF becomes kMaxMipmaps, where casting first would
    // give -1 and no levels.
    const int32_t levels = static_cast<int32_t>(std::min<uint32_t>(header.le32(44), ImageContent::kMaxMipmaps));
    // Here the header's level count decides, so running out of data before the last level is a
    // failure, not the end.
    return splitLevels(out, levels, out.dataLength(), false);
}

ImagePixelFormat PvrReader::formatOfVersion2Type(uint32_t pixelType) {
    switch (pixelType) {
        case 16: return ImagePixelFormat::RGBA4444;
        case 17: return ImagePixelFormat::RGB5A1;
        case 18: return ImagePixelFormat::RGBA8888;
        case 19: return ImagePixelFormat::RGB565;
        case 21: return ImagePixelFormat::RGB888;
        case 22: return ImagePixelFormat::I8;
        case 23: return ImagePixelFormat::AI88;
        case 24: return ImagePixelFormat::PVRTC2A;
        case 25: return ImagePixelFormat::PVRTC4A;
        case 26: return ImagePixelFormat::BGRA8888;
        case 27: return ImagePixelFormat::A8;
        default: return ImagePixelFormat::NONE;
    }
}

// Compares all 64 bits, so channel order and bit counts must both match an entry. RGB565, for
// instance, has the letters r, g, b in its low bytes and 5, 6, 5 in its high ones.
ImagePixelFormat PvrReader::formatOfVersion3Code(uint64_t pixelFormat) {
    for (const Version3Format& entry : kVersion3Formats) {
        if (entry.code == pixelFormat) return entry.format;
    }
    return ImagePixelFormat::NONE;
}

bool PvrReader::deviceAccepts(ImagePixelFormat format) {
    const Configuration* configuration = Configuration::getInstance();
    if (isPvrtc(format) && !configuration->supportsPVRTC()) {
        kite::log("PVR image: the GPU has no PVRTC support, so PVRTC data cannot be used");
        return false;
    }
    if (format == ImagePixelFormat::ETC1 && !configuration->supportsETC1()) {
        kite::log("PVR image: the GPU has no ETC1 support, so ETC1 data cannot be used");
        return false;
    }
    if (format == ImagePixelFormat::BGRA8888 && !configuration->supportsBGRA8888()) {
        kite::log("PVR image: the GPU has no BGRA8888 support");
        return false;
    }
    return true;
}

// Stores the format only once the device accepts it and the table has a row for it. ETC1 therefore
// fails even on a device that reports support, because it has no row.
bool PvrReader::takeFormat(ImagePixelFormat format, ImageContent& out) {
    if (!deviceAccepts(format)) return false;
    if (PixelFormatTable::find(format) == nullptr) {
        kite::log("PVR image: pixel format %d cannot become a texture", static_cast<int>(format));
        return false;
    }
    out.renderFormat = format;
    return true;
}

PvrReader::LevelGeometry PvrReader::geometryOf(ImagePixelFormat format) {
    switch (format) {
        case ImagePixelFormat::PVRTC2:
        case ImagePixelFormat::PVRTC2A: return {8, 4, true};
        case ImagePixelFormat::PVRTC4:
        case ImagePixelFormat::PVRTC4A:
        case ImagePixelFormat::ETC1: return {4, 4, true};
        // Uncompressed levels are exactly width x height pixels, down to 1 x 1.
        default: return {1, 1, false};
    }
}

// Counts whole blocks, then multiplies by the bytes in one. A 32x32 PVRTC4 level is 8 * 8 blocks
// of 8 bytes, 512 in all; a 4x4 one is raised from 1 to 2 blocks each way and takes 32.
// Uncompressed formats use 1x1 blocks, so 5x3 RGB888 gives 45 bytes.
int64_t PvrReader::levelSize(const LevelGeometry& geometry, int32_t width, int32_t height, int32_t bitsPerPixel) {
    int64_t across = width / geometry.blockWidth;
    int64_t down = height / geometry.blockHeight;
    if (geometry.atLeastTwoBlocks) {
        across = std::max<int64_t>(across, 2);
        down = std::max<int64_t>(down, 2);
    }
    const int64_t blockBits = int64_t{geometry.blockWidth} * geometry.blockHeight * bitsPerPixel;
    return across * down * blockBits / 8;
}

// Marks consecutive levels, largest first. For 8x8 RGBA8888 the sizes are 256, 64, 16 and 4, at
// offsets 0, 256, 320 and 336; with `stopAtDataEnd` and 340 bytes the loop ends there.
bool PvrReader::splitLevels(ImageContent& out, int32_t levelLimit, int64_t dataLimit, bool stopAtDataEnd) {
    const LevelGeometry geometry = geometryOf(out.renderFormat);
    // Not null, because takeFormat refused formats without a row.
    const int32_t bitsPerPixel = PixelFormatTable::find(out.renderFormat)->bitsPerPixel;
    dataLimit = std::min(dataLimit, out.dataLength());
    int32_t width = out.width;
    int32_t height = out.height;
    int64_t offset = 0;
    while (out.mipmapCount < levelLimit && !(stopAtDataEnd && offset >= dataLimit)) {
        const int64_t size = levelSize(geometry, width, height, bitsPerPixel);
        // Comparing with the remainder comes first, so addMipmap is asked only for ranges inside
        // the data.
        if (size > dataLimit - offset || !out.addMipmap(offset, size)) {
            kite::log("PVR image: mip level %d needs %lld bytes but only %lld remain", out.mipmapCount,
                      static_cast<long long>(size), static_cast<long long>(dataLimit - offset));
            return false;
        }
        offset += size;
        // A side that reaches 1 stays there while the other shrinks: 8x2, 4x1, 2x1, 1x1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    return true;
}

}  // namespace kite
