/*
 * Encodes packed 8-bit pixels as PNG or JPEG into a memory buffer and stores finished bytes in a
 * file. Both libraries report errors by jumping, so each encoder keeps setup and cleanup in an
 * outer function and the calls that may jump in an inner one, which turns the jump into a false
 * return. The file is written under a temporary name and renamed into place once complete.
 */
#include "foundation/image/ImageWriter.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/image/JpegErrorTrap.h"

namespace kite {
namespace {


// The io pointer is the output vector that encodePng registered; libpng calls this repeatedly with
// successive pieces of the file.
void appendPngBytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto* encoded = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    encoded->insert(encoded->end(), bytes, bytes + count);
}

// There is nothing to flush in memory, but a null callback would make libpng use its default,
// which treats the io pointer as a FILE*.
void flushNothing(png_structp) {}

void reportPngError(png_structp png, png_const_charp message) {
    kite::log("PNG encoding: %s", message);
    // An error handler must not return to libpng. The jump lands in the setjmp of writePngRows,
    // which then returns false.
    png_longjmp(png, 1);
}

// Nothing with a destructor lives in this frame, so libpng may jump out of it.
bool writePngRows(png_structp png, png_infop info, const unsigned char* pixels, int width, int height, int channels) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int colorType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = size_t(width) * size_t(channels);
    // Rows are read back to back without padding: at width 5 with 3 channels, row 2 starts at byte
    // 30.
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    return true;
}

bool writeJpegRows(jpeg_compress_struct& cinfo, JpegErrorTrap& errors, const unsigned char* pixels, int width,
                   int height, int quality, unsigned char** output, unsigned long* outputSize) {
    // Armed before jpeg_create_compress, since that call can already raise an error.
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, output, outputSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above and overwrite quality and sampling,
    // so both of those are set after this call and before compression starts.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Maximum quality keeps full-resolution colour: subsampled chroma would smear the
    // colours of neighbouring pixels together.
    for (int component = 0; quality == ImageWriter::kMaximumJpegQuality && component < cinfo.num_components;
         ++component) {
        cinfo.comp_info[component].h_samp_factor = 1;
        cinfo.comp_info[component].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library advances next_scanline itself, which ends the loop. The cast only satisfies
        // its non-const row type; the pixels are not modified.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(cinfo.next_scanline) * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Staying beside the target keeps the later rename within one directory. The process id separates
// processes and the counter separates saves within one, as in "a.png.tmp-412-0" and
// "a.png.tmp-412-1".
std::string temporaryPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) return false;
        // write may accept only part of the request: if 4096 of 10000 bytes are taken, the next
        // call starts at byte 4096 with 5904 left.
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool ImageWriter::wantsPng(const std::string& path) {
    static const char kExtension[] = ".png";
    const size_t extensionLength = sizeof kExtension - 1;
    if (path.size() < extensionLength) return false;
    const char* tail = path.c_str() + path.size() - extensionLength;
    for (size_t i = 0; i < extensionLength; ++i) {
        // Case is ignored, so "A.PNG" counts as PNG. The cast is needed because tolower is
        // undefined for negative char values, which non-ASCII path bytes can produce.
        if (std::tolower(static_cast<unsigned char>(tail[i])) != kExtension[i]) return false;
    }
    return true;
}

bool ImageWriter::encodePng(const unsigned char* pixels, int width, int height, int channels,
                            std::vector<unsigned char>& encoded) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportPngError, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Callbacks only append, so old contents have to go first. After a failure the vector may hold
    // part of a PNG and is meaningful only when true is returned.
    encoded.clear();
    png_set_write_fn(png, &encoded, appendPngBytes, flushNothing);
    const bool written = writePngRows(png, info, pixels, width, height, channels);
    png_destroy_write_struct(&png, &info);
    return written;
}

bool ImageWriter::encodeJpeg(const unsigned char* pixels, int width, int height, std::vector<unsigned char>& encoded,
                             int quality) {
    // Zeroed so that jpeg_destroy_compress finds null pointers if creation fails early. The error
    // trap is installed before creation, which keeps the handler already set.
    jpeg_compress_struct cinfo{};
    JpegErrorTrap errors;
    errors.install(*reinterpret_cast<jpeg_common_struct*>(&cinfo), "JPEG encoding");
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const bool written = writeJpegRows(cinfo, errors, pixels, width, height, quality, &output, &outputSize);
    jpeg_destroy_compress(&cinfo);
    // The size is final only after jpeg_finish_compress, so it is read on success alone.
    // Destroying the compressor does not release the memory destination's buffer, hence the
    // separate free.
    if (written) encoded.assign(output, output + outputSize);
    free(output);
    return written;
}

bool ImageWriter::writeAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
    const std::string temporary = temporaryPathFor(path);
    // O_EXCL makes an existing file of that name an error instead of overwriting it.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        kite::log("Saving image: cannot create %s: %s", temporary.c_str(), strerror(errno));
        return false;
    }
    // Syncing before the rename keeps a crash from leaving the final name on data that never
    // reached the disk.
    const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    // Some file systems report write errors only at close, so its result counts too. The rename
    // runs only when all went well and replaces the target in one step; otherwise the old file
    // stays and the temporary one is removed.
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        kite::log("Saving image: cannot write %s: %s", path.c_str(), strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kite
