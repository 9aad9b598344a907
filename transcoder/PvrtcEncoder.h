#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kite::basis {

// PVRTC1 at 4 bits per pixel, for PowerVR GPUs without ASTC or ETC2. Unlike the other
// block formats a texel here depends on the colours of four neighbouring blocks, so
// the encoder works on the whole picture at once rather than block by block.
class PvrtcEncoder {
public:
    // Bytes of PVRTC1 4 bpp data for a width x height picture (both powers of two;
    // the format's smallest unit is 8 x 8, smaller pictures are padded up to it).
    static size_t encodedSize(uint32_t width, uint32_t height);
    // `rgba` holds width x height straight RGBA pixels, rows top first. Writes
    // encodedSize() bytes. withAlpha=false makes every block opaque. Returns false
    // when a side is not a power of two, or the output is too small.
    static bool encode(const uint8_t* rgba, uint32_t width, uint32_t height, bool withAlpha, uint8_t* out,
                       size_t outSize);
    // One pass for pictures whose blocks already know their colour range, as blocks
    // transcoded from end-point formats do: `ends` holds two straight RGBA colours per
    // 4 x 4 block in raster order, the low end first. Each texel then takes the best of
    // the four blends the decoder makes of the two upscaled ends. Sides must be powers
    // of two and at least 8.
    static bool encodeWithEnds(const uint8_t* rgba, const uint8_t* ends, uint32_t width, uint32_t height,
                               bool withAlpha, uint8_t* out, size_t outSize);
    // The same with the texels handed over a row at a time: rows(y) is called for y = 0,
    // 1, ... in turn and returns row y's width RGBA texels, which need to stay valid only
    // until the next call. A caller that unpacks the picture as it goes need not hold it.
    using TexelRows = std::function<const uint8_t*(uint32_t y)>;
    static bool encodeWithEnds(const TexelRows& rows, const uint8_t* ends, uint32_t width, uint32_t height,
                               bool withAlpha, uint8_t* out, size_t outSize);
    // Decodes PVRTC1 4 bpp data back to RGBA (used by tests and to measure quality).
    static bool decode(const uint8_t* data, uint32_t width, uint32_t height, uint8_t* rgba);
};

}  // namespace kite::basis
