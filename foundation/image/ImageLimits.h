#pragma once

#include <cstdint>

namespace kite {

// How large an image the runtime decodes, read from the image's declared size before its
// pixels are decoded: a few bytes of header may declare gigabytes of pixels. A decode past
// either bound fails with a log line naming the size. Any thread.
class ImageLimits {
public:
    // A 4096 x 4096 RGBA picture, the largest atlas games ship.
    static constexpr uint64_t kDefaultMaxDecodedBytes = 64ull * 1024 * 1024;

    static void setMaxDecodedBytes(uint64_t bytes);
    static uint64_t getMaxDecodedBytes();
    // The GL maximum texture size, once a context has told it; 0 while unknown.
    static void setMaxTextureSide(int32_t side);
    static int32_t getMaxTextureSide();

    // False, with a log line naming `what` and the size, when the image cannot be taken.
    static bool admit(const char* what, int64_t width, int64_t height, uint64_t decodedBytes);
};

}  // namespace kite
