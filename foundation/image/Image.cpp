/*
 * Fills an image from a file, from encoded bytes or from raw RGBA pixels, and writes uncompressed
 * images back to disk. Encoded bytes pass through unwrapping, format detection, one decoder and a
 * final size check. Each init path builds a separate content record and moves it into the image as
 * its last step, so a failure leaves the earlier pixels in place. Saving picks a channel count
 * from the path, the flag and the pixel format, encodes in memory and then hands the bytes to the
 * file writer.
 */
#include "foundation/image/Image.h"

#include <cstdlib>
#include <vector>

#include "foundation/Log.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/ZipUtils.h"
#include "foundation/image/BasisReader.h"
#include "foundation/image/DdsReader.h"
#include "foundation/image/ImageFormatDetector.h"
#include "foundation/image/ImageLimits.h"
#include "foundation/image/ImageWriter.h"
#include "foundation/image/JpegDecoder.h"
#include "foundation/image/PkmReader.h"
#include "foundation/image/PngDecoder.h"
#include "foundation/image/PvrReader.h"
#include "foundation/image/TgaReader.h"
#include "foundation/image/TiffDecoder.h"
#include "foundation/image/WebpDecoder.h"

namespace kite {
namespace {

// The unwrapped bytes of a KTZ or gzip container, freed on every path.
struct UnwrappedBuffer {
    // Released with free(), so whatever fills it has to allocate with malloc or its relatives, not
    // with new.
    unsigned char* bytes = nullptr;
    ~UnwrappedBuffer() { free(bytes); }
};

// Returns the inflated length, or -1 when the wrapper is damaged; 0 when there is none.
ssize_t unwrap(const unsigned char* data, ssize_t length, UnwrappedBuffer& unwrapped) {
    if (ZipUtils::hasKtzHeader(data, length)) return ZipUtils::inflateKtzBuffer(data, length, &unwrapped.bytes);
    if (ZipUtils::isGzipBuffer(data, length)) {
        const ssize_t inflated = ZipUtils::inflateMemory(data, length, &unwrapped.bytes);
        // An empty gzip result becomes -1, because 0 would tell the caller there is no wrapper and
        // send the still compressed bytes to a decoder.
        return inflated > 0 ? inflated : -1;
    }
    return 0;
}

}  // namespace

Image::Image() = default;

Image::~Image() = default;

// The path is stored before the read, so getFilePath reports it even when loading fails. `file`
// owns the encoded bytes and stays alive until decoding has returned.
bool Image::initWithImageFile(const std::string& path) {
    _filePath = path;
    Data file = FileUtils::getInstance()->getDataFromFile(path);
    if (file.isEmpty()) return false;
    return initWithImageData(file.getBytes(), file.getSize());
}

bool Image::initWithImageData(unsigned char* data, int64_t dataLength) {
    if (data == nullptr || dataLength <= 0) return false;
    // Declared at function scope because decodeUnwrapped reads from this buffer; it is freed on
    // return, after the decoder has finished with it.
    UnwrappedBuffer unwrapped;
    const ssize_t unwrappedLength = unwrap(data, static_cast<ssize_t>(dataLength), unwrapped);
    // A positive length without a buffer counts as damage too, otherwise the decoder would be
    // given a null pointer.
    if (unwrappedLength < 0 || (unwrappedLength > 0 && unwrapped.bytes == nullptr)) {
        kite::log("Image: the KTZ or gzip wrapper cannot be unpacked");
        return false;
    }
    if (unwrappedLength > 0) return decodeUnwrapped(unwrapped.bytes, static_cast<size_t>(unwrappedLength));
    return decodeUnwrapped(data, static_cast<size_t>(dataLength));
}

bool Image::decodeUnwrapped(unsigned char* data, size_t length) {
    // Set before decoding, so after a failure getFileType tells what the bytes looked like while
    // the content is still the previous one.
    _fileType = ImageFormatDetector::detect(data, length);
    ImageContent content;
    if (!decodeAs(_fileType, data, length, content)) return false;
    // Compressed textures are kept as stored, so their declared size is judged once read;
    // raster formats were judged before their pixels were decoded.
    if (!ImageLimits::admit("Image", content.width, content.height, static_cast<uint64_t>(content.dataLength()))) {
        return false;
    }
    _content = std::move(content);
    return true;
}

bool Image::decodeAs(ImageFileType type, unsigned char* data, size_t length, ImageContent& content) {
    switch (type) {
        case ImageFileType::PNG: return PngDecoder::decode(data, length, content);
        case ImageFileType::JPG: return JpegDecoder::decode(data, length, content);
        case ImageFileType::TIFF: return TiffDecoder::decode(data, length, content);
        case ImageFileType::WEBP: return WebpDecoder::decode(data, length, content);
        case ImageFileType::PVR: return PvrReader::decode(data, length, content);
        case ImageFileType::ETC: return PkmReader::decodeEtc1(data, length, content);
        case ImageFileType::ETC2: return PkmReader::decodeEtc2(data, length, content);
        case ImageFileType::S3TC: return DdsReader::decode(data, length, content);
        case ImageFileType::BASIS: return BasisReader::decode(data, length, content);
        // The detector answers UNKNOWN when no signature fits, and such bytes fall through to the
        // TGA reader below.
        default: break;
    }
    if (!TgaReader::decode(data, length, content)) return false;
    // The type changes to TGA only after the reader has accepted the bytes; unrecognised data
    // therefore stays UNKNOWN.
    _fileType = ImageFileType::TGA;
    return true;
}

bool Image::initWithRGBAData(const unsigned char* data, int64_t dataLength, int width, int height,
                             int bitsPerComponent, bool premultiplied) {
    if (data == nullptr || width <= 0 || height <= 0) return false;
    // Widening the first factor makes the whole product 64-bit: 30000x30000 needs 3,600,000,000
    // bytes, which would overflow an int.
    const int64_t needed = int64_t{width} * height * 4;
    if (dataLength < needed) {
        // Copying the full image would read past the caller's bytes.
        kite::log("Image: %lld bytes cannot hold %dx%d RGBA pixels", static_cast<long long>(dataLength), width, height);
        return false;
    }
    ImageContent content;
    // Exactly `needed` bytes are taken, so a longer buffer is accepted and its surplus ignored.
    // copyPixels sets neither size nor format, hence the assignments that follow.
    if (!content.copyPixels("RGBA image", data, static_cast<size_t>(needed))) return false;
    content.width = width;
    content.height = height;
    content.renderFormat = ImagePixelFormat::RGBA8888;
    content.premultipliedAlpha = premultiplied;
    _content = std::move(content);
    return true;
}

bool Image::saveImageFile(const std::string& path, bool toRGB) const {
    const ImagePixelFormat format = getRenderFormat();
    if ((format != ImagePixelFormat::RGBA8888 && format != ImagePixelFormat::RGB888) || getData() == nullptr) {
        kite::log("Saving image: only RGBA8888 and RGB888 images can be saved (format %d)", static_cast<int>(format));
        return false;
    }
    const bool png = ImageWriter::wantsPng(path);
    const bool hasAlpha = hasAlphaChannel();
    // Four channels are written only for a PNG of an image with alpha when `toRGB` is off. An
    // RGBA8888 image saved as "a.png" gets 4; with `toRGB`, or saved as "a.jpg", it gets 3. RGB888
    // gets 3 either way.
    const int channels = (png && !toRGB && hasAlpha) ? 4 : 3;
    const unsigned char* pixels = getData();
    // Lives outside the block below because `pixels` may point into it until encoding is done.
    std::vector<unsigned char> rgb;
    if (channels == 3 && hasAlpha) {
        const size_t count = size_t(getWidth()) * size_t(getHeight());
        rgb.resize(count * 3);
        for (size_t i = 0; i < count; ++i) {
            // Packs 4-byte pixels into 3-byte ones by skipping each alpha byte: for the second
            // pixel, source bytes 4, 5 and 6 land at 3, 4 and 5. An RGB888 source is already
            // packed and skips this loop.
            for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = pixels[i * 4 + c];
        }
        pixels = rgb.data();
    }
    std::vector<unsigned char> encoded;
    const bool encodedOk = png ? ImageWriter::encodePng(pixels, getWidth(), getHeight(), channels, encoded)
                               : ImageWriter::encodeJpeg(pixels, getWidth(), getHeight(), encoded);
    // The file is touched only after encoding succeeded, so an encoding error leaves an existing
    // file at `path` as it was.
    return encodedOk && ImageWriter::writeAtomically(path, encoded);
}

const PixelFormatInfo* Image::pixelFormatInfo() const { return PixelFormatTable::find(getRenderFormat()); }

// This and the two queries below look the row up on every call. A format without a row, such as
// that of an image not yet filled, gives 0 bits, no alpha and not compressed instead of a null
// dereference.
int Image::bitsPerPixel() const {
    const PixelFormatInfo* info = pixelFormatInfo();
    return info ? info->bitsPerPixel : 0;
}

bool Image::hasAlphaChannel() const {
    const PixelFormatInfo* info = pixelFormatInfo();
    return info != nullptr && info->alpha;
}

bool Image::isCompressedFormat() const {
    const PixelFormatInfo* info = pixelFormatInfo();
    return info != nullptr && info->compressed;
}

}  // namespace kite
