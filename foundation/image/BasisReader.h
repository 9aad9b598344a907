#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/image/ImageContent.h"

namespace kite {

// Reader of Basis Universal files: supercompressed textures transcoded at load time into
// the best GPU format the device samples.
class BasisReader {
public:
    static constexpr size_t kTrailerLength = 6;
    using TrailerMask = std::array<uint8_t, kTrailerLength>;

    // The transcoder outputs the reader can ask for.
    enum class Target {
        ASTC_4x4_RGBA,
        BC7_RGBA,
        BC3_RGBA,
        BC1_RGB,
        ETC2_RGBA,
        PVRTC1_4_RGBA,
        PVRTC1_4_RGB,
        ETC1_RGB,
        RGBA32,
        RGB565,
    };

    struct TargetChoice {
        Target target;
        ImagePixelFormat format;
    };

    // A Basis file header whose declared sizes fit in the bytes present.
    static bool isBasis(const unsigned char* bytes, size_t length);
    // The first transcoder output the device supports, by `Configuration`.
    static TargetChoice chooseTarget(bool hasAlpha);

    // Files of this kind are stored with their last bytes XORed with this mask; the tool
    // that writes them must use the same one. Set it before decoding starts.
    static void setTrailerMask(const TrailerMask& mask);
    static const TrailerMask& trailerMask();
    // Restores the scrambled trailer in place.
    static void unscrambleTrailer(unsigned char* bytes, size_t length);

    // Turns restored Basis bytes into `out` (size, render format from chooseTarget,
    // pixels); the transcoder library installs itself here, since it is built on top of
    // this one.
    using Transcoder = bool (*)(const unsigned char* bytes, size_t length, ImageContent& out);
    static void setTranscoder(Transcoder transcoder);

    // Restores the trailer in a copy before transcoding; `bytes` stay as they are.
    static bool decode(unsigned char* bytes, size_t length, ImageContent& out);

private:
    // The one place the transcoder is called.
    static bool transcode(const unsigned char* bytes, size_t length, ImageContent& out);
};

}  // namespace kite
