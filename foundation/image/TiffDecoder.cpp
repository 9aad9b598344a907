#include "foundation/image/TiffDecoder.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

#include "foundation/Log.h"
#include "foundation/image/TiffMemoryStream.h"

namespace kite {
namespace {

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

int closeStream(thandle_t) { return 0; }

toff_t streamSize(thandle_t handle) { return streamOf(handle).size(); }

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
    TIFFOpenOptionsFree(options);
    return tiff;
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
    bool decoded = out.allocateRaster("TIFF image", width, height, 4) &&
                   TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(out.data()),
                                             ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tiff);
    if (!decoded) return false;
    out.renderFormat = ImagePixelFormat::RGBA8888;
    out.premultipliedAlpha = true;
    return true;
}

}  // namespace kite
