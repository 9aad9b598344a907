/*
 * Decodes a TGA file held in memory into a raster whose first row is the top one. The public entry
 * logs the reason for a failure, while the reader behind it parses the header, picks the pixel
 * format and hands over to a raw or a run-length path. Both paths check the input length before
 * allocating, write pixels in file order and share one routine that reorders the channels.
 * Flipping comes last, once the raster is complete. The format and alpha flag are set only on
 * success, but a failing run-length stream can leave a partly written raster behind.
 */
#include "foundation/image/TgaReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "foundation/image/ByteView.h"

namespace kite {
namespace {

constexpr uint8_t kColorMappedType = 1;
constexpr uint8_t kTrueColorType = 2;
constexpr uint8_t kGreyType = 3;
constexpr uint8_t kRunLengthTrueColorType = 10;
constexpr uint8_t kTopRowFirstBit = 0x20;
// The low seven bits of a packet byte hold the count minus one, so the largest count is 0x7F + 1 =
// 128.
constexpr int kMaxPacketPixels = 128;

const char* describe(TgaReader::Status status) {
    switch (status) {
        case TgaReader::Status::DATA_TOO_SHORT: return "the pixel data is shorter than the image";
        case TgaReader::Status::COLOR_MAPPED: return "colour-mapped images are not supported";
        case TgaReader::Status::BAD_HEADER: return "the file is damaged";
        case TgaReader::Status::UNSUPPORTED_TYPE: return "the image type is not supported";
        default: return "ok";
    }
}

}  // namespace

bool TgaReader::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    const Status status = read(bytes, length, out);
    if (status != Status::OK) {
        kite::log("TGA image: %s", describe(status));
        return false;
    }
    return true;
}

TgaReader::Status TgaReader::read(const unsigned char* bytes, size_t length, ImageContent& out) {
    ByteView view(bytes, length);
    // This one check covers every fixed header offset read below, the last being 17.
    if (!view.has(0, kHeaderSize)) return Status::BAD_HEADER;
    Header header;
    header.type = view.u8(2);
    if (header.type == kColorMappedType) return Status::COLOR_MAPPED;
    if (header.type != kTrueColorType && header.type != kGreyType && header.type != kRunLengthTrueColorType) {
        return Status::UNSUPPORTED_TYPE;
    }
    header.width = view.le16(12);
    header.height = view.le16(14);
    // The division drops odd bits: 24 gives 3, while 15 gives 1, which formatOf refuses for
    // true-colour images.
    header.bytesPerPixel = view.u8(16) / 8;
    header.topRowFirst = (view.u8(17) & kTopRowFirstBit) != 0;
    header.alphaBits = view.u8(17) & 0x0F;
    // The image ID and any colour map a true-colour file carries come before the pixels.
    const size_t colorMapBytes = size_t{view.le16(5)} * ((view.u8(7) + 7u) / 8u);
    // A colour map entry is rounded up to whole bytes, so 15 bits take 2. With a 10-byte ID and
    // 256 entries of 24 bits the pixels start at 18 + 10 + 768 = 796.
    header.dataOffset = kHeaderSize + view.u8(0) + colorMapBytes;
    const ImagePixelFormat format = formatOf(header);
    // Refusing here means the pixel readers and storePixel only ever see 1, 2, 3 or 4 bytes per
    // pixel.
    if (format == ImagePixelFormat::NONE) return Status::UNSUPPORTED_TYPE;

    const Status status = header.type == kRunLengthTrueColorType ? readRunLength(header, bytes, length, out)
                                                                  : readRaw(header, bytes, length, out);
    if (status != Status::OK) return status;
    if (!header.topRowFirst) flipRows(out, header.bytesPerPixel);
    out.renderFormat = format;
    out.premultipliedAlpha = false;
    return Status::OK;
}

ImagePixelFormat TgaReader::formatOf(const Header& header) {
    if (header.type == kGreyType) {
        return header.bytesPerPixel == 1 ? ImagePixelFormat::I8 : ImagePixelFormat::NONE;
    }
    switch (header.bytesPerPixel) {
        case 4: return ImagePixelFormat::RGBA8888;
        case 3: return ImagePixelFormat::RGB888;
        case 2: return ImagePixelFormat::RGB5A1;
        default: return ImagePixelFormat::NONE;
    }
}

TgaReader::Status TgaReader::readRaw(const Header& header, const unsigned char* bytes, size_t length,
                                     ImageContent& out) {
    ByteView view(bytes, length);
    const size_t size = size_t(header.width) * size_t(header.height) * size_t(header.bytesPerPixel);
    // Checked before allocating, so a header claiming a large image over little data costs no
    // memory.
    if (!view.has(header.dataOffset, size)) return Status::DATA_TOO_SHORT;
    if (!out.allocateRaster("TGA image", header.width, header.height, header.bytesPerPixel)) {
        return Status::BAD_HEADER;
    }
    const unsigned char* source = view.at(header.dataOffset);
    unsigned char* target = out.data();
    for (size_t i = 0; i < size; i += size_t(header.bytesPerPixel)) storePixel(header, source + i, target + i);
    return Status::OK;
}

// Expands packets until every pixel is written. A set high bit means one stored pixel is repeated,
// a clear one means that many separate pixels follow: 0x82 repeats one pixel three times, 0x02
// copies three.
TgaReader::Status TgaReader::readRunLength(const Header& header, const unsigned char* bytes, size_t length,
                                           ImageContent& out) {
    ByteView view(bytes, length);
    const size_t pixelBytes = size_t(header.bytesPerPixel);
    const size_t pixels = size_t(header.width) * size_t(header.height);
    // Each packet covers at most 128 pixels and costs at least one pixel plus its count
    // byte, so a stream too short to cover the image is refused before allocating.
    const size_t shortestStream = (pixels + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + pixelBytes);
    // For 300 pixels of 3 bytes the bound is 3 packets of 4 bytes, or 12 bytes. It is only a lower
    // bound, so the loop still checks each packet.
    if (!view.has(header.dataOffset, shortestStream)) return Status::DATA_TOO_SHORT;
    if (!out.allocateRaster("TGA image", header.width, header.height, header.bytesPerPixel)) {
        return Status::BAD_HEADER;
    }
    unsigned char* target = out.data();
    size_t cursor = header.dataOffset;
    size_t written = 0;
    while (written < pixels) {
        if (!view.has(cursor, 1)) return Status::DATA_TOO_SHORT;
        const uint8_t packet = view.u8(cursor++);
        const size_t count = size_t(packet & 0x7F) + 1;
        const bool isRun = (packet & 0x80) != 0;
        const size_t sourceBytes = isRun ? pixelBytes : count * pixelBytes;
        // The loop condition keeps written below pixels, so the subtraction cannot wrap. Packets
        // may cross from one row into the next, but not pass the last pixel.
        if (count > pixels - written) {
            kite::log("TGA image: a run of %zu pixels passes the end of the image", count);
            return Status::BAD_HEADER;
        }
        if (!view.has(cursor, sourceBytes)) return Status::DATA_TOO_SHORT;
        for (size_t i = 0; i < count; ++i) {
            storePixel(header, view.at(cursor + (isRun ? 0 : i * pixelBytes)), target + (written + i) * pixelBytes);
        }
        cursor += sourceBytes;
        written += count;
    }
    return Status::OK;
}

// Turns the file's blue-first order into red-first. Source and target must not overlap, because
// target[0] is written before source[0] is read.
void TgaReader::storePixel(const Header& header, const unsigned char* source, unsigned char* target) {
    switch (header.bytesPerPixel) {
        case 4:
            // Alpha keeps its place, and the colour bytes then take the same swap as a 3-byte
            // pixel.
            target[3] = source[3];
            [[fallthrough]];
        case 3:
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            return;
        case 2: {
            // TGA stores A1R5G5B5; GL's 5-5-5-1 wants the alpha bit lowest. A file that
            // declares no alpha bits leaves that bit meaningless, so it becomes opaque.
            const uint16_t stored = static_cast<uint16_t>(source[0] | source[1] << 8);
            const uint16_t alpha = header.alphaBits == 0 ? 1 : stored >> 15;
            // Opaque red is stored as 0xFC00; dropping the alpha bit leaves 0x7C00, the shift
            // gives 0xF800 and the alpha bit makes it 0xF801.
            const uint16_t glOrder = static_cast<uint16_t>((stored & 0x7FFF) << 1 | alpha);
            // Copying bytes avoids any alignment demand on the target and keeps the value in the
            // machine's own byte order.
            memcpy(target, &glOrder, sizeof glOrder);
            return;
        }
        default:
            target[0] = source[0];
            return;
    }
}

// Swaps rows from the outside in through a one-row buffer. With 5 rows it swaps 0 with 4 and 1
// with 3, and row 2 stays. Rows must be packed without padding.
void TgaReader::flipRows(ImageContent& out, int32_t bytesPerPixel) {
    const size_t rowBytes = size_t(out.width) * size_t(bytesPerPixel);
    std::vector<unsigned char> row(rowBytes);
    unsigned char* data = out.data();
    for (int32_t top = 0, bottom = out.height - 1; top < bottom; ++top, --bottom) {
        memcpy(row.data(), data + size_t(top) * rowBytes, rowBytes);
        memcpy(data + size_t(top) * rowBytes, data + size_t(bottom) * rowBytes, rowBytes);
        memcpy(data + size_t(bottom) * rowBytes, row.data(), rowBytes);
    }
}

}  // namespace kite
