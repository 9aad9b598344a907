/*
 * Reads a PNG file through libpng's simplified API into RGBA pixels, whatever colour type it was
 * stored in.
 */
#include "tests/app/player/support/Screenshot.h"

#include <png.h>

namespace kite {
namespace player {
namespace testing {

bool readScreenshot(const std::string& path, Screenshot* shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    shot->width = image.width;
    shot->height = image.height;
    shot->rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, as at() expects.
    return png_image_finish_read(&image, nullptr, shot->rgba.data(), 0, nullptr) != 0;
}

}  // namespace testing
}  // namespace player
}  // namespace kite
