#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace testing {

// Encoded test images in the layouts the decoders produce, built in memory.
struct TestImages {
    // channels: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA; rows tightly packed.
    static std::string png(int width, int height, int channels, const std::vector<uint8_t>& pixels);
    static std::string jpeg(int width, int height, const std::vector<uint8_t>& rgb);
    // A PVR version 3 file of one level with the given channel-format code and header flags
    // (2: colour premultiplied by alpha).
    static std::string pvr3(uint64_t pixelFormat, int width, int height, const std::vector<uint8_t>& pixels,
                            uint32_t flags = 0);
    static std::string base64(const std::string& bytes);
};

}  // namespace testing
}  // namespace kite
