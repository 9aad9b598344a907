/*
 * Turns the first level of the first image in a Basis Universal file into pixels in a format
 * picked by BasisReader. install registers the static entry point; transcode then reads the
 * level's description, maps the reader's choice to a transcoder target, checks the size and fills
 * a buffer that is copied into the ImageContent. If a PVRTC1 attempt fails, it tries once more
 * with uncompressed pixels.
 */
#include "transcoder/ImageTranscoder.h"

#include <vector>

#include "foundation/image/BasisReader.h"
#include "foundation/image/ImageLimits.h"
#include "transcoder/Transcoder.h"

namespace kite::basis {

namespace {

// Our transcoder's name for each output the reader may ask for.
bool targetFor(BasisReader::Target wanted, TranscoderTarget& target) {
    switch (wanted) {
    case BasisReader::Target::PVRTC1_4_RGBA: target = TranscoderTarget::Pvrtc1Rgba; return true;
    case BasisReader::Target::PVRTC1_4_RGB: target = TranscoderTarget::Pvrtc1Rgb; return true;
    case BasisReader::Target::ASTC_4x4_RGBA: target = TranscoderTarget::Astc4x4Rgba; return true;
    case BasisReader::Target::BC7_RGBA: target = TranscoderTarget::Bc7Rgba; return true;
    case BasisReader::Target::BC3_RGBA: target = TranscoderTarget::Bc3Rgba; return true;
    case BasisReader::Target::BC1_RGB: target = TranscoderTarget::Bc1Rgb; return true;
    case BasisReader::Target::ETC2_RGBA: target = TranscoderTarget::Etc2Rgba; return true;
    case BasisReader::Target::ETC1_RGB: target = TranscoderTarget::Etc1Rgb; return true;
    case BasisReader::Target::RGBA32: target = TranscoderTarget::Rgba32; return true;
    case BasisReader::Target::RGB565: target = TranscoderTarget::Rgb565; return true;
    // `target` keeps its earlier value here, so the caller's initial Rgba32 does not set off the
    // PVRTC1 fallback.
    default: return false;
    }
}

bool transcodeInto(Transcoder& transcoder, const ImageLevelInfo& info, TranscoderTarget target, uint32_t flags,
                   std::vector<uint8_t>& pixels) {
    const TargetTraits traits = traitsOf(target);
    // A unit is a block for compressed targets and a pixel for the others: 256 by 128 pixels at 4
    // bytes each take 131072 bytes. The size_t operands keep the products from being computed in
    // 32 bits on 64-bit platforms.
    size_t size = traits.compressed ? size_t{info.totalBlocks} * traits.bytesPerUnit
                                    : size_t{info.originalWidth} * info.originalHeight * traits.bytesPerUnit;
    if (target == TranscoderTarget::Pvrtc1Rgb || target == TranscoderTarget::Pvrtc1Rgba)
        size = Transcoder::pvrtcSize(info.originalWidth, info.originalHeight);
    // The slice descriptions declare the size: it is judged before anything is transcoded.
    if (!ImageLimits::admit("Basis Universal image", info.originalWidth, info.originalHeight, size)) return false;
    // Clears whatever a failed first attempt left behind, since both attempts share the buffer.
    pixels.assign(size, 0);
    return transcoder.transcodeImageLevel(0, 0, target, pixels.data(), pixels.size(), flags);
}

}  // namespace

void ImageTranscoder::install() { BasisReader::setTranscoder(&ImageTranscoder::transcode); }

bool ImageTranscoder::transcode(const unsigned char* bytes, size_t length, ImageContent& out) {
    Transcoder transcoder;
    ImageLevelInfo info;
    if (!transcoder.start(bytes, length) || !transcoder.imageLevelInfo(0, 0, info)) return false;

    // `out` is also an input: the caller has to set premultipliedAlpha before the call.
    const uint32_t flags = out.premultipliedAlpha ? Transcoder::kTranscodeAlphaToOpaqueFormats : 0;
    BasisReader::TargetChoice choice = BasisReader::chooseTarget(info.hasAlpha);
    TranscoderTarget target = TranscoderTarget::Rgba32;
    std::vector<uint8_t> pixels;
    // targetFor sets `target` even if the transcoding then fails, and the fallback test below
    // relies on that.
    bool done = targetFor(choice.target, target) && transcodeInto(transcoder, info, target, flags, pixels);
    if (!done && (target == TranscoderTarget::Pvrtc1Rgb || target == TranscoderTarget::Pvrtc1Rgba)) {
        // PVRTC1 takes only sides that are powers of two; plain pixels are what every
        // device samples.
        choice = info.hasAlpha ? BasisReader::TargetChoice{BasisReader::Target::RGBA32, ImagePixelFormat::RGBA8888}
                               : BasisReader::TargetChoice{BasisReader::Target::RGB565, ImagePixelFormat::RGB565};
        // Both `choice` and `target` are replaced, so the size and renderFormat set below describe
        // the pixels actually made.
        done = targetFor(choice.target, target) && transcodeInto(transcoder, info, target, flags, pixels);
    }
    if (!done || !out.copyPixels("Basis Universal", pixels.data(), pixels.size())) return false;
    // Block formats cover whole blocks; plain pixels keep the picture's own size.
    const bool compressed = traitsOf(target).compressed;
    // A 30 by 18 picture has 8 by 5 blocks, so it is reported as 32 by 20 when compressed and as
    // 30 by 18 otherwise.
    out.width = static_cast<int32_t>(compressed ? info.blocksX * 4 : info.originalWidth);
    out.height = static_cast<int32_t>(compressed ? info.blocksY * 4 : info.originalHeight);
    out.renderFormat = choice.format;
    out.mipmapCount = 0;
    return true;
}

}  // namespace kite::basis
