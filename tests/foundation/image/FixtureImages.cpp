/*
 * Encodes pixels given by the tests into PNG, JPEG, WebP and TIFF files, wraps payloads as gzip or
 * KTZ, and lays out TGA headers. The image formats go through their own libraries, so the decoder
 * under test is fed genuine files and not hand-made ones. Pixel buffers are tightly packed with
 * the first row first and must hold the full width x height x channels, as their length is not
 * checked. The byte writers at the end patch fields in place and are shared with the container
 * builders and the damaged-file tests.
 */
#include "FixtureImages.h"
#include "tests/support/ScratchFolder.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace kite {
namespace test {
namespace {

// libpng calls this several times per file, so each piece is appended to the Bytes object
// registered with png_set_write_fn.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes writePng(int width, int height, int colorType, int bitDepth, std::vector<Bytes> rows,
               const Bytes& palette, const Bytes& alphas, bool interlaced = false) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    // Palette bytes are taken in threes; one or two left over at the end are ignored.
    for (size_t i = 0; i + 2 < palette.size(); i += 3) colors.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!colors.empty()) png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    // Must come before png_write_info, which writes the palette and transparency chunks. There may
    // be fewer alphas than palette entries, in which case the remaining entries are opaque.
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rowPointers;
    // The pointers refer into `rows`, which must not change until the image is written.
    for (Bytes& row : rows) rowPointers.push_back(row.data());
    // Also covers Adam7, as png_write_image goes over the rows once for each pass by itself.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

int pngColorType(int channels) {
    switch (channels) {
        case 1: return PNG_COLOR_TYPE_GRAY;
        case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
        case 3: return PNG_COLOR_TYPE_RGB;
        default: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
}

}  // namespace

Bytes FixtureImages::png(int width, int height, int channels, const Bytes& pixels, int bitDepth, bool interlaced) {
    // Works for depths of 8 and 16; a smaller depth would give 0 and leave the rows empty. At 16
    // bits the byte is written twice, so 90 becomes 0x5A5A, which is 90 x 257 and the same
    // fraction of full scale.
    const int sampleBytes = bitDepth / 8;
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int i = 0; i < width * channels; ++i) {
            const unsigned char sample = pixels[size_t(y) * width * channels + i];
            for (int b = 0; b < sampleBytes; ++b) row.push_back(sample);
        }
        rows.push_back(row);
    }
    return writePng(width, height, pngColorType(channels), bitDepth, rows, {}, {}, interlaced);
}

Bytes FixtureImages::palettePng(int width, int height, const Bytes& rgbPalette, const Bytes& alphas,
                                const Bytes& indices) {
    std::vector<Bytes> rows;
    // One index byte per pixel, matching the bit depth of 8 passed below.
    for (int y = 0; y < height; ++y) rows.emplace_back(indices.begin() + y * width, indices.begin() + (y + 1) * width);
    return writePng(width, height, PNG_COLOR_TYPE_PALETTE, 8, rows, rgbPalette, alphas);
}

Bytes FixtureImages::jpeg(int width, int height, int channels, const Bytes& pixels, bool adobeMarker) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // errors.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and grows it as needed; the caller
    // frees it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = channels;
    cinfo.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 3 ? JCS_RGB : JCS_CMYK;
    // Needs the input colour space set above. It also picks its own value for the Adobe marker, so
    // the marker must be set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    Bytes stored = pixels;
    // CMYK files with an Adobe marker customarily hold inverted ink values, so 0 is stored as 255.
    // Callers pass plain values either way.
    if (channels == 4 && adobeMarker) {
        for (unsigned char& value : stored) value = static_cast<unsigned char>(255 - value);
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = stored.data() + size_t(cinfo.next_scanline) * width * channels;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer and its length are final only after jpeg_finish_compress has flushed the output.
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

Bytes FixtureImages::webpLossless(int width, int height, const Bytes& rgba) {
    uint8_t* output = nullptr;
    // Lossless does not cover the colour of fully transparent pixels, which the encoder's default
    // settings may change. The output belongs to the library and is released with WebPFree.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes FixtureImages::webpLossy(int width, int height, const Bytes& rgb) {
    uint8_t* output = nullptr;
    // Quality 100 is still lossy, so decoded colours come close to the input without having to
    // equal it.
    const size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 100.0f, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes FixtureImages::tiff(int width, int height, const Bytes& rgba, bool associatedAlpha) {
    // TIFFOpen writes to a path, so the file goes through the disk and is read back.
    const std::string scratch = kite::testing::makeScratchFile("kite-image-test");
    const char* path = scratch.c_str();
    TIFF* tiff = TIFFOpen(path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Tells readers whether the fourth sample is alpha already multiplied into the colours or
    // independent of them; the samples are written unchanged in both cases.
    uint16_t extra[] = {static_cast<uint16_t>(associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA)};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    for (int y = 0; y < height; ++y) {
        TIFFWriteScanline(tiff, const_cast<unsigned char*>(rgba.data()) + size_t(y) * width * 4, y, 0);
    }
    // Closing writes out the directory, so the file must not be read before this.
    TIFFClose(tiff);
    FILE* file = fopen(path, "rb");
    Bytes out;
    // `c` is an int so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = fgetc(file)) != EOF;) out.push_back(static_cast<unsigned char>(c));
    fclose(file);
    unlink(path);
    return out;
}

Bytes FixtureImages::gzip(const Bytes& payload) {
    z_stream stream{};
    // A window setting of 31 is 15 for the largest window plus 16, which selects a gzip wrapper
    // instead of a zlib one.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, payload.size()) + 32);
    stream.next_in = const_cast<unsigned char*>(payload.data());
    stream.avail_in = static_cast<uInt>(payload.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // One call is enough because the output buffer was sized by deflateBound for the whole
    // payload.
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes FixtureImages::ktz(const Bytes& payload) {
    // Holds the capacity on the way into compress2 and the real length afterwards, which is why
    // the insert below uses it and not compressed.size().
    uLongf compressedSize = compressBound(payload.size());
    Bytes compressed(compressedSize);
    compress2(compressed.data(), &compressedSize, payload.data(), payload.size(), Z_BEST_COMPRESSION);
    Bytes out = {'K', 'T', 'Z', '!', 0, 0, 0, 1, 0, 0, 0, 0};
    // The unpacked length follows in big-endian order, 300 as 0, 0, 1, 44, and completes a 16-byte
    // header.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(payload.size() >> shift));
    out.insert(out.end(), compressed.begin(), compressed.begin() + compressedSize);
    return out;
}

// The image ID length at byte 0 stays 0, so pixel data is expected right after these 18 bytes.
Bytes FixtureImages::tgaHeader(int type, int width, int height, int bitsPerPixel, bool topRowFirst) {
    Bytes header(18, 0);
    header[2] = static_cast<unsigned char>(type);
    putLE16(header, 12, width);
    putLE16(header, 14, height);
    header[16] = static_cast<unsigned char>(bitsPerPixel);
    // 0x20 marks the top row as first, and the low bits give the number of alpha bits, 8 for
    // 32-bit pixels.
    header[17] = static_cast<unsigned char>((topRowFirst ? 0x20 : 0) | (bitsPerPixel == 32 ? 8 : 0));
    return header;
}

// Overwrites bytes that must already exist, as nothing here grows the buffer. Bits above the low
// 16 are dropped.
void FixtureImages::putLE16(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 2; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void FixtureImages::putLE32(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void FixtureImages::putLE64(Bytes& bytes, size_t offset, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Most significant byte first, as PKM and JPEG sizes need: 1000 is stored as 3, 0xE8.
void FixtureImages::putBE16(Bytes& bytes, size_t offset, uint32_t value) {
    bytes[offset] = static_cast<unsigned char>(value >> 8);
    bytes[offset + 1] = static_cast<unsigned char>(value);
}

void FixtureImages::append(Bytes& bytes, size_t count, unsigned char fill) { bytes.insert(bytes.end(), count, fill); }

}  // namespace test
}  // namespace kite
