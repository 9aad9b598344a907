/*
 * Decodes a TIFF through libtiff, which reaches the caller's bytes through callbacks on a memory
 * stream. Once the size is known and the raster allocated, pixels take one of two paths: rows
 * copied as stored when they are already straight RGBA, or libtiff's own RGBA conversion followed
 * by dividing the alpha out of the colour. The stream lives on the stack of the decoding call, so
 * the handle is closed before that call returns, whether or not decoding succeeded.
 */
#include "foundation/image/TiffDecoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "foundation/Log.h"
#include "foundation/image/TiffMemoryStream.h"

namespace kite {
namespace {

// The nonzero result tells libtiff the message is dealt with, so its global handler is not called
// as well. Text beyond 511 characters is cut off.
int logError(TIFF*, void*, const char* module, const char* format, va_list args) {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    kite::log("TIFF image: %s: %s", module ? module : "libtiff", text);
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TiffMemoryStream& streamOf(thandle_t handle) { return *static_cast<TiffMemoryStream*>(handle); }

tmsize_t readStream(thandle_t handle, void* target, tmsize_t count) { return streamOf(handle).read(target, count); }

// The bytes are the caller's and only read.
tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekStream(thandle_t handle, toff_t offset, int whence) {
    // Negative relative offsets arrive as two's complement.
    return streamOf(handle).seek(static_cast<int64_t>(offset), whence);
}

// The stream belongs to decode, so closing the handle has nothing to release.
int closeStream(thandle_t) { return 0; }

toff_t streamSize(thandle_t handle) { return streamOf(handle).size(); }

// Zero says that mapping is unavailable, which makes libtiff use the read and seek callbacks.
int refuseMapping(thandle_t, void**, toff_t*) { return 0; }

void unmapNothing(thandle_t, void*, toff_t) {}

// Per-handle handlers, so decoder threads never touch libtiff's global ones.
TIFF* openFromMemory(TiffMemoryStream& stream) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, logError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    TIFF* tiff = TIFFClientOpenExt("file.tif", "r", &stream, readStream, refuseWrite, seekStream, closeStream,
                                   streamSize, refuseMapping, unmapNothing, options);
    // The opened handle keeps its own copy of the handlers, so the options can go at once, even if
    // opening failed.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Only for tags whose value is 16 bits wide: libtiff writes through an untyped variable argument
// and cannot detect a wrong size.
uint16_t field16(TIFF* tiff, uint32_t tag, uint16_t fallback) {
    uint16_t value = fallback;
    return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : fallback;
}

// Eight-bit RGB with unassociated alpha in strips, top row first: the samples are the
// picture's own colours and are read as stored, as a PNG of the same picture is.
bool isStraightRgbaStrips(TIFF* tiff) {
    uint16_t extraCount = 0;
    uint16_t* extras = nullptr;
    // The count is tested before extras is read, and the array stays libtiff's property.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extras) != 1 || extraCount != 1 ||
        extras[0] != EXTRASAMPLE_UNASSALPHA) {
        return false;
    }
    // A tag that cannot be read becomes 0, which none of these comparisons accepts; only
    // orientation falls back to the accepted value.
    return !TIFFIsTiled(tiff) && field16(tiff, TIFFTAG_BITSPERSAMPLE, 0) == 8 &&
           field16(tiff, TIFFTAG_SAMPLESPERPIXEL, 0) == 4 && field16(tiff, TIFFTAG_PHOTOMETRIC, 0) == PHOTOMETRIC_RGB &&
           field16(tiff, TIFFTAG_PLANARCONFIG, 0) == PLANARCONFIG_CONTIG &&
           field16(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == ORIENTATION_TOPLEFT;
}

bool readScanlines(TIFF* tiff, uint32_t height, ImageContent& out) {
    const size_t rowBytes = size_t(out.width) * 4;
    // libtiff writes a whole scanline at a time, so a different line size would overrun the row or
    // leave part of it unfilled.
    if (TIFFScanlineSize64(tiff) != static_cast<uint64_t>(rowBytes)) return false;
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, out.data() + y * rowBytes, y, 0) < 0) return false;
    }
    return true;
}

// libtiff's RGBA reader hands every other layout over with associated alpha; the colour
// is divided back out, so that all formats give a texture the same straight colour.
void unassociateAlpha(ImageContent& out) {
    unsigned char* pixel = out.data();
    for (int64_t i = 0; i < out.dataLength(); i += 4, pixel += 4) {
        const unsigned alpha = pixel[3];
        // Zero alpha would divide by zero and has no colour to recover; at 255 the division
        // changes nothing.
        if (alpha == 0 || alpha == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Half of alpha is added to round to nearest: 64 at alpha 128 gives (16320 + 64) / 128
            // = 128. The cap catches colours larger than their alpha.
            pixel[c] = static_cast<unsigned char>(std::min(255u, (pixel[c] * 255u + alpha / 2) / alpha));
        }
    }
}

bool readRgba(TIFF* tiff, uint32_t width, uint32_t height, ImageContent& out) {
    if (isStraightRgbaStrips(tiff)) return readScanlines(tiff, height, out);
    if (TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(out.data()), ORIENTATION_TOPLEFT,
                                  0) == 0) {
        return false;
    }
    unassociateAlpha(out);
    return true;
}

}  // namespace

bool TiffDecoder::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    TiffMemoryStream stream(bytes, length);
    TIFF* tiff = openFromMemory(stream);
    if (tiff == nullptr) return false;
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Reading runs only if the raster was allocated, and the result is kept so that the handle is
    // closed on either outcome.
    const bool decoded = out.allocateRaster("TIFF image", width, height, 4) && readRgba(tiff, width, height, out);
    TIFFClose(tiff);
    if (!decoded) return false;
    out.renderFormat = ImagePixelFormat::RGBA8888;
    out.premultipliedAlpha = false;
    return true;
}

}  // namespace kite
