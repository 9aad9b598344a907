/*
 * Decodes a PNG held in memory into rows of 8-bit channels inside an ImageContent. `decode` checks
 * the signature, creates the libpng structures and connects the memory source. `readImage` then
 * makes the reading calls that may fail, and an error jumps back to its setjmp and becomes false.
 * Cleanup stays in `decode`, so it runs after success and failure alike.
 */
#include "foundation/image/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "foundation/Log.h"

namespace kite {
namespace {

// The read position in the caller's bytes. `offset` never passes `length`, so the subtraction in
// readFromMemory cannot wrap.
struct MemorySource {
    const unsigned char* bytes;
    size_t length;
    size_t offset;
};

void readFromMemory(png_structp png, png_bytep target, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // Comparing with what remains avoids the overflow that offset + count could have. png_error
    // does not return, so the copy never runs short of data.
    if (count > source->length - source->offset) png_error(png, "pngReaderCallback failed");
    memcpy(target, source->bytes + source->offset, count);
    source->offset += count;
}

// libpng requires an error handler not to return; the jump lands at the setjmp in readImage.
void reportError(png_structp png, png_const_charp message) {
    kite::log("%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

ImagePixelFormat formatOfColorType(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY: return ImagePixelFormat::I8;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return ImagePixelFormat::AI88;
        case PNG_COLOR_TYPE_RGB: return ImagePixelFormat::RGB888;
        case PNG_COLOR_TYPE_RGB_ALPHA: return ImagePixelFormat::RGBA8888;
        default: return ImagePixelFormat::NONE;
    }
}

// The requests take effect at png_read_update_info, so they must precede it, and readImage must
// query colour type and row size afterwards. A 4-bit palette image with a tRNS chunk is then
// reported as RGBA with 4 bytes per pixel.
void requestEightBitChannels(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Runs between setjmp and the libpng calls that may jump back; it owns no object with a
// destructor, so the jump skips nothing that needs one. The row table is owned by the
// caller for the same reason.
bool readImage(png_structp png, png_infop info, ImageContent& out, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    requestEightBitChannels(png, info);
    const ImagePixelFormat format = formatOfColorType(png_get_color_type(png, info));
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (format == ImagePixelFormat::NONE || width == 0) return false;
    // With 8-bit samples, bytes per pixel equals the channel count: a 100-pixel RGBA row has 400 /
    // 100 = 4. The width was tested just before, so this never divides by zero.
    if (!out.allocateRaster("PNG image", width, height, static_cast<int>(rowBytes / width))) return false;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.data() + size_t(y) * rowBytes;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data still fails.
    png_read_end(png, nullptr);
    out.renderFormat = format;
    out.premultipliedAlpha = false;
    return true;
}

}  // namespace

bool PngDecoder::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    if (bytes == nullptr || length < 8 || png_sig_cmp(bytes, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, reportError, ignoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemorySource source{bytes, length, 0};
    png_set_read_fn(png, &source, readFromMemory);
    std::vector<png_bytep> rows;
    const bool decoded = readImage(png, info, out, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

}  // namespace kite
