#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace test {

using Bytes = std::vector<unsigned char>;

// Small image files made on the fly with the same libraries that decode them, so the
// decode tests need no committed binaries.
class FixtureImages {
public:
    // `channels` 1 grey, 2 grey-alpha, 3 RGB, 4 RGBA; `bitDepth` 8 or 16 (samples are
    // given as 8-bit and widened); `interlaced` writes Adam7 passes.
    static Bytes png(int width, int height, int channels, const Bytes& pixels, int bitDepth = 8,
                     bool interlaced = false);
    // A palette PNG; `alphas` becomes its tRNS chunk when not empty.
    static Bytes palettePng(int width, int height, const Bytes& rgbPalette, const Bytes& alphas, const Bytes& indices);
    // `channels` 1 grey, 3 RGB, 4 CMYK; `adobeMarker` writes the APP14 marker with the
    // CMYK inverted as Adobe applications store it.
    static Bytes jpeg(int width, int height, int channels, const Bytes& pixels, bool adobeMarker = false);
    static Bytes webpLossless(int width, int height, const Bytes& rgba);
    static Bytes webpLossy(int width, int height, const Bytes& rgb);
    // `associatedAlpha`: the samples are stored premultiplied, and marked so.
    static Bytes tiff(int width, int height, const Bytes& rgba, bool associatedAlpha = false);
    static Bytes gzip(const Bytes& payload);
    static Bytes ktz(const Bytes& payload);

    // A TGA header of `type` (2, 3 or 10); `topRowFirst` sets descriptor bit 5.
    static Bytes tgaHeader(int type, int width, int height, int bitsPerPixel, bool topRowFirst);

    static void putLE16(Bytes& bytes, size_t offset, uint32_t value);
    static void putLE32(Bytes& bytes, size_t offset, uint32_t value);
    static void putLE64(Bytes& bytes, size_t offset, uint64_t value);
    static void putBE16(Bytes& bytes, size_t offset, uint32_t value);
    static void append(Bytes& bytes, size_t count, unsigned char fill);
};

}  // namespace test
}  // namespace kite
