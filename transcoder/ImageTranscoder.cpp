#include "transcoder/ImageTranscoder.h"

#include <vector>

#include "foundation/image/BasisReader.h"
#include "transcoder/Transcoder.h"

namespace kite::basis {

namespace {

// Our transcoder's name for each output the reader may ask for; false for the ones
// it cannot produce (PVRTC).
bool targetFor(BasisReader::Target wanted, TranscoderTarget& target) {
    switch (wanted) {
    case BasisReader::Target::ASTC_4x4_RGBA: target = TranscoderTarget::Astc4x4Rgba; return true;
    case BasisReader::Target::BC7_RGBA: target = TranscoderTarget::Bc7Rgba; return true;
    case BasisReader::Target::BC3_RGBA: target = TranscoderTarget::Bc3Rgba; return true;
    case BasisReader::Target::BC1_RGB: target = TranscoderTarget::Bc1Rgb; return true;
    case BasisReader::Target::ETC2_RGBA: target = TranscoderTarget::Etc2Rgba; return true;
    case BasisReader::Target::ETC1_RGB: target = TranscoderTarget::Etc1Rgb; return true;
    case BasisReader::Target::RGBA32: target = TranscoderTarget::Rgba32; return true;
    case BasisReader::Target::RGB565: target = TranscoderTarget::Rgb565; return true;
    default: return false;
    }
}

}  // namespace

void ImageTranscoder::install() { BasisReader::setTranscoder(&ImageTranscoder::transcode); }

bool ImageTranscoder::transcode(const unsigned char* bytes, size_t length, ImageContent& out) {
    Transcoder transcoder;
    ImageLevelInfo info;
    if (!transcoder.start(bytes, length) || !transcoder.imageLevelInfo(0, 0, info)) return false;

    BasisReader::TargetChoice choice = BasisReader::chooseTarget(info.hasAlpha);
    TranscoderTarget target;
    if (!targetFor(choice.target, target)) {
        // PVRTC is not produced here; plain pixels are what every device samples.
        choice = info.hasAlpha ? BasisReader::TargetChoice{BasisReader::Target::RGBA32, ImagePixelFormat::RGBA8888}
                               : BasisReader::TargetChoice{BasisReader::Target::RGB565, ImagePixelFormat::RGB565};
        targetFor(choice.target, target);
    }
    const TargetTraits traits = traitsOf(target);
    // Block formats cover whole blocks; plain pixels keep the picture's own size.
    const uint32_t width = traits.compressed ? info.blocksX * 4 : info.originalWidth;
    const uint32_t height = traits.compressed ? info.blocksY * 4 : info.originalHeight;
    const size_t units = traits.compressed ? info.totalBlocks : size_t{info.originalWidth} * info.originalHeight;

    std::vector<uint8_t> pixels(units * traits.bytesPerUnit);
    const uint32_t flags = out.premultipliedAlpha ? Transcoder::kTranscodeAlphaToOpaqueFormats : 0;
    if (!transcoder.transcodeImageLevel(0, 0, target, pixels.data(), pixels.size(), flags)) return false;
    if (!out.copyPixels("Basis Universal", pixels.data(), pixels.size())) return false;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.renderFormat = choice.format;
    out.mipmapCount = 0;
    return true;
}

}  // namespace kite::basis
