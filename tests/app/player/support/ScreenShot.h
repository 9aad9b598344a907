#pragma once

// A screenshot the player wrote, read back for its pixels.
#include <png.h>

#include <string>
#include <vector>

namespace kite {
namespace player {
namespace testing {

struct Shot {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<uint8_t> rgba;
    // (x, y) with y up from the bottom edge, as the scene places nodes.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(height - 1 - y) * width + x) * 4]; }
};

inline bool readShot(const std::string& path, Shot* shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    shot->width = image.width;
    shot->height = image.height;
    shot->rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, shot->rgba.data(), 0, nullptr) != 0;
}

}  // namespace testing
}  // namespace player
}  // namespace kite
