// Basis Universal files (ETC1S and UASTC): the header and slice table, then every level of
// every image transcoded to each kind of target, as a texture load would. Each input is
// read as it is and once more with its length and checksums made to match, since nearly
// every change of a byte would otherwise stop at the checksums.
#include <cstdint>
#include <vector>

#include "transcoder/BasisFile.h"
#include "transcoder/Crc16.h"
#include "transcoder/Transcoder.h"

namespace {

using kite::basis::TranscoderTarget;

// Levels larger than this are skipped: their time and memory would say nothing more.
constexpr uint32_t kMaxBlocks = 64 * 64;

void setLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The header's data length, data checksum and header checksum, made to fit the bytes.
void matchChecksums(std::vector<uint8_t>& bytes) {
    constexpr size_t header = kite::basis::BasisFile::kHeaderSize;
    setLittleEndian(&bytes[8], static_cast<uint32_t>(bytes.size() - header), 4);
    setLittleEndian(&bytes[12], kite::basis::crc16(bytes.data() + header, bytes.size() - header), 2);
    setLittleEndian(&bytes[6], kite::basis::crc16(bytes.data() + 8, header - 8), 2);
}

void transcodeEveryLevel(const std::vector<uint8_t>& bytes) {
    kite::basis::Transcoder transcoder;
    if (!kite::basis::Transcoder::validateHeader(bytes.data(), bytes.size()) ||
        !transcoder.start(bytes.data(), bytes.size())) {
        return;
    }
    const TranscoderTarget targets[] = {TranscoderTarget::Etc1Rgb,     TranscoderTarget::Etc2Rgba,
                                        TranscoderTarget::Bc1Rgb,      TranscoderTarget::Bc3Rgba,
                                        TranscoderTarget::Bc7Rgba,     TranscoderTarget::Astc4x4Rgba,
                                        TranscoderTarget::Pvrtc1Rgba,  TranscoderTarget::Rgba32,
                                        TranscoderTarget::Rgb565};
    for (uint32_t image = 0; image < transcoder.imageCount() && image < 4; ++image) {
        for (uint32_t level = 0; level < transcoder.levelCount(image) && level < 4; ++level) {
            kite::basis::ImageLevelInfo info;
            if (!transcoder.imageLevelInfo(image, level, info) || info.totalBlocks > kMaxBlocks) continue;
            for (const TranscoderTarget target : targets) {
                const kite::basis::TargetTraits traits = kite::basis::traitsOf(target);
                size_t outputSize = traits.compressed
                                        ? static_cast<size_t>(info.totalBlocks) * traits.bytesPerUnit
                                        : static_cast<size_t>(info.originalWidth) * info.originalHeight * traits.bytesPerUnit;
                if (target == TranscoderTarget::Pvrtc1Rgba) {
                    outputSize = kite::basis::Transcoder::pvrtcSize(info.originalWidth, info.originalHeight);
                }
                // Exactly the size asked for, so a write past it is caught.
                std::vector<uint8_t> output(outputSize);
                transcoder.transcodeImageLevel(image, level, target, output.data(), output.size());
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    transcodeEveryLevel(bytes);
    if (bytes.size() >= kite::basis::BasisFile::kHeaderSize) {
        matchChecksums(bytes);
        transcodeEveryLevel(bytes);
    }
    return 0;
}
