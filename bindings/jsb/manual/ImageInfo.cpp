#include "bindings/jsb/manual/ImageInfo.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <limits>
#include <new>

#include "foundation/image/Image.h"

namespace {

// One source layout the texture path cannot take as it is, and how one of its pixels
// becomes four RGBA8888 bytes.
struct RgbaConversion {
    uint32_t glFormat;
    uint32_t glType;
    uint32_t sourceBytesPerPixel;
    void (*convertPixel)(const unsigned char* source, unsigned char* rgba);
};

void fromRgb(const unsigned char* source, unsigned char* rgba) {
    rgba[0] = source[0];
    rgba[1] = source[1];
    rgba[2] = source[2];
    rgba[3] = 255;
}

// 5-6-5 pixels are 16-bit words in the byte order of the file (little-endian), red in
// the top bits, as GL's UNSIGNED_SHORT_5_6_5 reads them.
void fromRgb565(const unsigned char* source, unsigned char* rgba) {
    const unsigned word = unsigned(source[0]) | (unsigned(source[1]) << 8);
    const unsigned red = (word >> 11) & 0x1F;
    const unsigned green = (word >> 5) & 0x3F;
    const unsigned blue = word & 0x1F;
    rgba[0] = static_cast<unsigned char>((red << 3) | (red >> 2));
    rgba[1] = static_cast<unsigned char>((green << 2) | (green >> 4));
    rgba[2] = static_cast<unsigned char>((blue << 3) | (blue >> 2));
    rgba[3] = 255;
}

void fromLuminanceAlpha(const unsigned char* source, unsigned char* rgba) {
    rgba[0] = rgba[1] = rgba[2] = source[0];
    rgba[3] = source[1];
}

// Alpha-only and luminance pixels alike become an opaque grey of their one value.
void fromSingleChannel(const unsigned char* source, unsigned char* rgba) {
    rgba[0] = rgba[1] = rgba[2] = source[0];
    rgba[3] = 255;
}

void fromBgra(const unsigned char* source, unsigned char* rgba) {
    rgba[0] = source[2];
    rgba[1] = source[1];
    rgba[2] = source[0];
    rgba[3] = source[3];
}

const RgbaConversion kConversions[] = {
    {GL_RGB, GL_UNSIGNED_BYTE, 3, fromRgb},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, fromRgb565},
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, fromLuminanceAlpha},
    {GL_ALPHA, GL_UNSIGNED_BYTE, 1, fromSingleChannel},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, fromSingleChannel},
    // Not every GPU samples BGRA, so it is swizzled here rather than uploaded as it is.
    {GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4, fromBgra},
};

const RgbaConversion* conversionFor(uint32_t glFormat, uint32_t glType) {
    for (const RgbaConversion& conversion : kConversions) {
        if (conversion.glFormat == glFormat && conversion.glType == glType) return &conversion;
    }
    return nullptr;
}

uint64_t pixelCount(const ImageInfo& info) { return uint64_t{info.width} * info.height; }

}  // namespace

ImageInfo::~ImageInfo() {
    if (freeData) delete[] data;
}

std::unique_ptr<ImageInfo> ImageInfo::fromImage(const kite::Image& image) {
    const kite::PixelFormatInfo* row = image.pixelFormatInfo();
    if (row == nullptr || image.getData() == nullptr || image.getDataLen() <= 0 ||
        uint64_t(image.getDataLen()) > std::numeric_limits<uint32_t>::max() || image.getWidth() <= 0 ||
        image.getHeight() <= 0) {
        return nullptr;
    }
    auto info = std::make_unique<ImageInfo>();
    info->length = static_cast<uint32_t>(image.getDataLen());
    info->width = static_cast<uint32_t>(image.getWidth());
    info->height = static_cast<uint32_t>(image.getHeight());
    info->data = image.getData();
    info->glFormat = row->format;
    info->glInternalFormat = row->internalFormat;
    info->glType = row->type;
    info->bpp = static_cast<uint8_t>(image.bitsPerPixel());
    info->hasAlpha = image.hasAlphaChannel();
    info->compressed = image.isCompressedFormat();
    info->numberOfMipmaps = static_cast<uint8_t>(image.getNumberOfMipmaps());
    info->isPremultipliedAlpha = image.hasPremultipliedAlpha();
    if (info->compressed) {
        // The texture is made of one level; GL refuses a first level of any other byte
        // count than its own, so the further levels of the file stay out of it.
        const kite::MipmapInfo* levels = image.getMipmaps();
        if (image.getNumberOfMipmaps() > 0 && levels[0].address != nullptr && levels[0].len > 0) {
            info->data = levels[0].address;
            info->length = static_cast<uint32_t>(levels[0].len);
        }
        return info;
    }
    if (info->glFormat == GL_RGBA) {
        // 8-bit and 16-bit RGBA layouts go to GL as they are, when they are complete.
        const uint64_t needed = pixelCount(*info) * (info->bpp / 8);
        return info->length >= needed ? std::move(info) : nullptr;
    }
    return info->convertToRgba() ? std::move(info) : nullptr;
}

bool ImageInfo::convertToRgba() {
    const RgbaConversion* conversion = conversionFor(glFormat, glType);
    if (conversion == nullptr) {
        fprintf(stderr, "unknown image format");
        fflush(stderr);
        return false;
    }
    const uint64_t pixels = pixelCount(*this);
    // Never read past the decoder's buffer, whatever its size says.
    if (length < pixels * conversion->sourceBytesPerPixel) return false;
    const uint64_t rgbaLength = pixels * 4;
    if (rgbaLength > std::numeric_limits<uint32_t>::max()) return false;
    unsigned char* rgba = new (std::nothrow) unsigned char[rgbaLength];
    if (rgba == nullptr) return false;
    const unsigned char* source = data;
    for (uint64_t i = 0; i < pixels; ++i) {
        conversion->convertPixel(source + i * conversion->sourceBytesPerPixel, rgba + i * 4);
    }
    data = rgba;
    length = static_cast<uint32_t>(rgbaLength);
    hasAlpha = true;
    bpp = 32;
    glFormat = glInternalFormat = GL_RGBA;
    glType = GL_UNSIGNED_BYTE;
    freeData = true;
    return true;
}
