/*
 * Recognises PKM headers and copies ETC2 blocks, still compressed, into an ImageContent. Both
 * recognisers share one header check that differs only in the version text, and each decoder runs
 * its recogniser before it reads any field. The size stored is the real one, while the amount of
 * data required follows from the padded one.
 */
#include "foundation/image/PkmReader.h"

#include "foundation/Log.h"
#include "foundation/image/ByteView.h"

namespace kite {
namespace {

constexpr int kEtc2Rgb = 1;
constexpr int64_t kRgbBlockBytes = 8;
constexpr int64_t kRgbaBlockBytes = 16;

// A padded side covers the real one with less than one 4-pixel block to spare.
bool isPaddedSide(uint16_t padded, uint16_t real) { return padded >= real && padded - real < 4; }

}  // namespace

// The length test comes first, so the field reads after it stay inside the header. Padded sides
// are at offsets 8 and 10, real ones at 12 and 14: a real width of 5 passes with a padded width of
// 8, but not with 12.
bool PkmReader::hasValidHeader(const unsigned char* bytes, size_t length, const char* version) {
    ByteView header(bytes, length);
    return header.has(0, kHeaderSize) && header.matches(0, "PKM ", 4) && header.matches(4, version, 2) &&
           header.u8(6) == 0 && isPaddedSide(header.be16(8), header.be16(12)) &&
           isPaddedSide(header.be16(10), header.be16(14));
}

bool PkmReader::isEtc1(const unsigned char* bytes, size_t length) { return hasValidHeader(bytes, length, "10"); }

bool PkmReader::isEtc2(const unsigned char* bytes, size_t length) {
    // Clearing bit 1 lets exactly 1 and 3 through: 3 & 0xFD is 1, while 2 gives 0 and 5 stays 5.
    return hasValidHeader(bytes, length, "20") && (ByteView(bytes, length).u8(7) & 0xFD) == 1;
}

int32_t PkmReader::width(const unsigned char* bytes, size_t length) { return ByteView(bytes, length).be16(12); }

int32_t PkmReader::height(const unsigned char* bytes, size_t length) { return ByteView(bytes, length).be16(14); }

int32_t PkmReader::etc2Format(const unsigned char* bytes, size_t length) { return ByteView(bytes, length).u8(7); }

bool PkmReader::decodeEtc1(const unsigned char* bytes, size_t length, ImageContent& out) {
    if (!isEtc1(bytes, length)) return false;
    out.width = width(bytes, length);
    out.height = height(bytes, length);
    kite::log("PKM image: ETC1 data cannot be used on this GPU");
    return false;
}

bool PkmReader::decodeEtc2(const unsigned char* bytes, size_t length, ImageContent& out) {
    if (!isEtc2(bytes, length)) return false;
    ByteView header(bytes, length);
    out.width = width(bytes, length);
    out.height = height(bytes, length);
    // The header check accepts a real side of 0 when the padded side is below 4, so empty images
    // are refused here.
    if (out.width == 0 || out.height == 0) {
        kite::log("PKM image: the header gives an empty %dx%d image", out.width, out.height);
        return false;
    }
    const bool rgb = etc2Format(bytes, length) == kEtc2Rgb;
    out.renderFormat = rgb ? ImagePixelFormat::ETC2_RGB : ImagePixelFormat::ETC2_RGBA;
    // One 4x4 block per padded block position; the GPU reads all of them.
    const int64_t blocks = (int64_t{header.be16(8)} + 3) / 4 * ((int64_t{header.be16(10)} + 3) / 4);
    // A 5x7 image padded to 8x8 has 2 * 2 blocks: 32 bytes as RGB, 64 as RGBA.
    const int64_t needed = blocks * (rgb ? kRgbBlockBytes : kRgbaBlockBytes);
    const size_t present = header.bytesFrom(kHeaderSize);
    if (static_cast<int64_t>(present) < needed) {
        kite::log("PKM image: %dx%d needs %lld bytes of blocks but the file holds %zu", out.width, out.height,
                  static_cast<long long>(needed), present);
        return false;
    }
    return out.copyPixels("PKM image", header.at(kHeaderSize), present);
}

}  // namespace kite
