/*
 * Writes a bottom-up RGBA8 buffer to a PNG file through libpng, and returns true only when both
 * the encoding and the closing of the file succeeded.
 */
#include "app/player/PngWriter.h"

#include <png.h>

#include <cstdio>

namespace kite {
namespace player {

bool PngWriter::writeBottomUp(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (width <= 0 || height <= 0 || pixels.size() < rowBytes * static_cast<size_t>(height)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // A libpng error jumps back here with a non-zero value, which skips the block and goes on to
    // the cleanup with written still false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The last row in memory is the top of the picture: for 2x3 pixels rowBytes is 8 and the
        // rows start at 16, 8, 0.
        for (int row = height - 1; row >= 0; --row) {
            png_write_row(png, const_cast<png_bytep>(pixels.data() + rowBytes * static_cast<size_t>(row)));
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // fclose comes first so that the file is closed after a failure too.
    return std::fclose(file) == 0 && written;
}

}  // namespace player
}  // namespace kite
