/*
 * Holds two process-wide bounds and checks declared image sizes against them. Decoders ask before
 * allocating pixels, and Image asks again once a record is complete.
 */
#include "foundation/image/ImageLimits.h"

#include <atomic>

#include "foundation/Log.h"

namespace kite {

namespace {

// Atomic because bounds may be set on one thread while another decodes.
std::atomic<uint64_t> maxDecodedBytes{ImageLimits::kDefaultMaxDecodedBytes};
std::atomic<int32_t> maxTextureSide{0};

}  // namespace

// Zero does not mean unlimited here: it refuses every image that decodes to at least one byte.
void ImageLimits::setMaxDecodedBytes(uint64_t bytes) { maxDecodedBytes = bytes; }

uint64_t ImageLimits::getMaxDecodedBytes() { return maxDecodedBytes; }

void ImageLimits::setMaxTextureSide(int32_t side) { maxTextureSide = side; }

int32_t ImageLimits::getMaxTextureSide() { return maxTextureSide; }

bool ImageLimits::admit(const char* what, int64_t width, int64_t height, uint64_t decodedBytes) {
    // Each bound is read once into a local, so the comparison and its log line agree even if a
    // setter runs meanwhile. A side of 0 or less turns this check off.
    const int32_t side = maxTextureSide;
    if (side > 0 && (width > side || height > side)) {
        kite::log("%s: image size %lldx%lld is past the GL maximum texture size %d", what,
                  static_cast<long long>(width), static_cast<long long>(height), side);
        return false;
    }
    const uint64_t budget = maxDecodedBytes;
    // The budget itself is still allowed: 4096x4096 RGBA is 67,108,864 bytes and passes by
    // default, while 4096x4097 does not.
    if (decodedBytes > budget) {
        kite::log("%s: image size %lldx%lld decodes to %llu bytes, past the budget of %llu bytes", what,
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<unsigned long long>(decodedBytes), static_cast<unsigned long long>(budget));
        return false;
    }
    return true;
}

}  // namespace kite
