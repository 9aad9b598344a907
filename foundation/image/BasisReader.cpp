/*
 * Recognises Basis Universal images, restores their masked trailer and hands them to a transcoder
 * function installed from outside. decode() checks the header, unmasks a copy and passes it to
 * transcode(), which fails until setTranscoder() has been called. chooseTarget() separately picks
 * the texture format that suits the device. The mask and the transcoder are shared by the whole
 * process, so a change affects later decodes.
 */
#include "foundation/image/BasisReader.h"

#include <vector>

#include "foundation/Configuration.h"
#include "foundation/Log.h"
#include "foundation/image/ByteView.h"

namespace kite {
namespace {

constexpr uint16_t kSignature = 0x4273;  // "sB"
constexpr uint16_t kHeaderSize = 77;

BasisReader::Transcoder installedTranscoder = nullptr;

// A static inside a function is built on first use, so the mask is ready even when another file's
// static initialiser sets it.
BasisReader::TrailerMask& mask() {
    static BasisReader::TrailerMask trailerMask = {0x4B, 0x69, 0x74, 0x65, 0x5A, 0xA5};
    return trailerMask;
}

}  // namespace

bool BasisReader::isBasis(const unsigned char* bytes, size_t length) {
    ByteView header(bytes, length);
    // The first test must stay in front, since it covers the header fields read after it. The
    // 32-bit field at offset 8 counts the bytes behind the header: a value of 1000 needs a buffer
    // of at least 1077 bytes.
    return header.has(0, kHeaderSize) && header.le16(0) == kSignature && header.le16(4) == kHeaderSize &&
           header.has(kHeaderSize, header.le32(8));
}

// The first supported format wins, so the order of the tests is the order of preference. A device
// with both ASTC and ETC2 gets ASTC. One with only S3TC gets BC3 for an image with alpha and the
// smaller BC1 otherwise. With no compressed format at all, plain RGBA8888 or RGB565 pixels remain.
BasisReader::TargetChoice BasisReader::chooseTarget(bool hasAlpha) {
    const Configuration* device = Configuration::getInstance();
    if (device->supportsASTC()) return {Target::ASTC_4x4_RGBA, ImagePixelFormat::ASTC_4x4};
    if (device->supportsBPTC()) return {Target::BC7_RGBA, ImagePixelFormat::BC7};
    if (device->supportsS3TC()) {
        return hasAlpha ? TargetChoice{Target::BC3_RGBA, ImagePixelFormat::DXT5}
                        : TargetChoice{Target::BC1_RGB, ImagePixelFormat::DXT1};
    }
    if (device->supportsETC2()) return {Target::ETC2_RGBA, ImagePixelFormat::ETC2_RGBA};
    if (device->supportsPVRTC()) {
        return hasAlpha ? TargetChoice{Target::PVRTC1_4_RGBA, ImagePixelFormat::PVRTC4A}
                        : TargetChoice{Target::PVRTC1_4_RGB, ImagePixelFormat::PVRTC4};
    }
    if (device->supportsETC1()) return {Target::ETC1_RGB, ImagePixelFormat::ETC1};
    return hasAlpha ? TargetChoice{Target::RGBA32, ImagePixelFormat::RGBA8888}
                    : TargetChoice{Target::RGB565, ImagePixelFormat::RGB565};
}

void BasisReader::setTrailerMask(const TrailerMask& trailerMask) { mask() = trailerMask; }

const BasisReader::TrailerMask& BasisReader::trailerMask() { return mask(); }

// XOR with the same mask undoes itself, so this both masks and unmasks, and must run exactly once
// per buffer. Only the last kTrailerLength bytes change; a shorter buffer is left alone.
void BasisReader::unscrambleTrailer(unsigned char* bytes, size_t length) {
    if (bytes == nullptr || length < kTrailerLength) return;
    unsigned char* trailer = bytes + length - kTrailerLength;
    for (size_t i = 0; i < kTrailerLength; ++i) trailer[i] ^= mask()[i];
}

bool BasisReader::decode(unsigned char* bytes, size_t length, ImageContent& out) {
    if (!isBasis(bytes, length)) return false;
    // The trailer is restored in a copy: the caller may decode the same bytes again,
    // and a second restore in place would scramble them once more.
    std::vector<unsigned char> restored(bytes, bytes + length);
    unscrambleTrailer(restored.data(), restored.size());
    return transcode(restored.data(), restored.size(), out);
}

// Passing null removes the transcoder, after which transcode() logs and returns false.
void BasisReader::setTranscoder(Transcoder transcoder) { installedTranscoder = transcoder; }

bool BasisReader::transcode(const unsigned char* bytes, size_t length, ImageContent& out) {
    if (installedTranscoder == nullptr) {
        kite::log("Basis Universal image: no transcoder is installed, so the image cannot be decoded");
        return false;
    }
    return installedTranscoder(bytes, length, out);
}

}  // namespace kite
