#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Ref.h"
#include "foundation/image/ImageContent.h"
#include "foundation/image/ImageFileType.h"
#include "foundation/image/PixelFormatTable.h"

namespace kite {

// Decoded pixel data a GPU texture is made from: the pixels, their size and render
// format, the mip levels of pre-compressed formats and whether colour is premultiplied.
// An image is filled once by one of its init calls and only read afterwards; a worker
// thread may decode it and hand it to the main thread.
class Image : public Ref {
public:
    Image();
    ~Image() override;

    // Reads the whole file through FileUtils and decodes it.
    bool initWithImageFile(const std::string& path);
    // Recognises the format from the bytes, after stripping a KTZ or gzip wrapper. The
    // bytes are neither kept nor altered.
    bool initWithImageData(unsigned char* data, int64_t dataLength);
    // Copies width x height RGBA8888 pixels; `dataLength` must cover them.
    bool initWithRGBAData(const unsigned char* data, int64_t dataLength, int width, int height,
                          int bitsPerComponent, bool premultiplied);

    // Writes RGBA8888 or RGB888 pixels as PNG (path ending in ".png") or JPEG. `toRGB`
    // drops alpha from a PNG; JPEG never has it. Pixels are written as they are.
    bool saveImageFile(const std::string& path, bool toRGB = false) const;

    // The pixel-format table's row of the render format; null when it has none, and then
    // the image cannot become a texture.
    const PixelFormatInfo* pixelFormatInfo() const;
    int bitsPerPixel() const;
    bool hasAlphaChannel() const;
    bool isCompressedFormat() const;

    unsigned char* getData() const { return _content.data(); }
    int64_t getDataLen() const { return _content.dataLength(); }
    int getWidth() const { return _content.width; }
    int getHeight() const { return _content.height; }
    ImagePixelFormat getRenderFormat() const { return _content.renderFormat; }
    ImageFileType getFileType() const { return _fileType; }
    const MipmapInfo* getMipmaps() const { return _content.mipmaps; }
    int getNumberOfMipmaps() const { return _content.mipmapCount; }
    bool hasPremultipliedAlpha() const { return _content.premultipliedAlpha; }
    const std::string& getFilePath() const { return _filePath; }

private:
    bool decodeUnwrapped(unsigned char* data, size_t length);
    bool decodeAs(ImageFileType type, unsigned char* data, size_t length, ImageContent& content);

    ImageContent _content;
    ImageFileType _fileType = ImageFileType::UNKNOWN;
    std::string _filePath;
};

}  // namespace kite
