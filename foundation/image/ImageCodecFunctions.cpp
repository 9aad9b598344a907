// The TIFF and WebP functions the decoders call, each handing the call to the library's
// own, which is loaded with the first picture of its kind instead of linked: libtiff and the
// libraries it brings (LERC, JBIG, libdeflate, zstd, xz) and libwebp are not mapped at
// start-up, which a game's first frame rarely needs. Without the library each one fails as
// on a file it cannot read: no image, no fields, zero sizes; the rest do nothing.
#include <tiffio.h>
#include <webp/decode.h>

#include <cstdarg>

#include "foundation/ForwardedFunctions.h"
#include "foundation/SystemLibrary.h"

namespace {

KITE_SYSTEM_LIBRARY(tiffLibrary, "libtiff.so.6", "no TIFF image can be read")
KITE_SYSTEM_LIBRARY(webpLibrary, "libwebp.so.7", "no WebP image can be read")

}  // namespace

extern "C" {

KITE_FORWARD(tiffLibrary, TIFF*, TIFFClientOpenExt, nullptr,
             (const char* name, const char* mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
              TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map, TIFFUnmapFileProc unmap,
              TIFFOpenOptions* options),
             (name, mode, handle, read, write, seek, close, size, map, unmap, options))
KITE_FORWARD_VOID(tiffLibrary, TIFFClose, (TIFF * tiff), (tiff))
KITE_FORWARD(tiffLibrary, int, TIFFIsTiled, 0, (TIFF * tiff), (tiff))
KITE_FORWARD(tiffLibrary, TIFFOpenOptions*, TIFFOpenOptionsAlloc, nullptr, (void), ())
KITE_FORWARD_VOID(tiffLibrary, TIFFOpenOptionsFree, (TIFFOpenOptions * options), (options))
KITE_FORWARD_VOID(tiffLibrary, TIFFOpenOptionsSetErrorHandlerExtR,
                  (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void* data), (options, handler, data))
KITE_FORWARD_VOID(tiffLibrary, TIFFOpenOptionsSetWarningHandlerExtR,
                  (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void* data), (options, handler, data))
KITE_FORWARD(tiffLibrary, int, TIFFReadRGBAImageOriented, 0,
             (TIFF * tiff, uint32_t width, uint32_t height, uint32_t* raster, int orientation, int stop),
             (tiff, width, height, raster, orientation, stop))
KITE_FORWARD(tiffLibrary, int, TIFFReadScanline, -1, (TIFF * tiff, void* buffer, uint32_t row, uint16_t sample),
             (tiff, buffer, row, sample))
KITE_FORWARD(tiffLibrary, uint64_t, TIFFScanlineSize64, 0, (TIFF * tiff), (tiff))

// The variadic ones hand their values on through the library's va_list forms.
#define KITE_TIFF_FORWARD_FIELDS(name, listForm)                        \
    KITE_FORWARDED_VISIBILITY int name(TIFF* tiff, uint32_t tag, ...) { \
        const auto real = KITE_FORWARDED_REAL(tiffLibrary, listForm);   \
        if (real == nullptr) return 0;                                  \
        va_list values;                                                 \
        va_start(values, tag);                                          \
        const int found = real(tiff, tag, values);                      \
        va_end(values);                                                 \
        return found;                                                   \
    }

KITE_TIFF_FORWARD_FIELDS(TIFFGetField, TIFFVGetField)
KITE_TIFF_FORWARD_FIELDS(TIFFGetFieldDefaulted, TIFFVGetFieldDefaulted)

KITE_FORWARD(webpLibrary, int, WebPInitDecoderConfigInternal, 0, (WebPDecoderConfig * config, int version),
             (config, version))
KITE_FORWARD(webpLibrary, VP8StatusCode, WebPGetFeaturesInternal, VP8_STATUS_UNSUPPORTED_FEATURE,
             (const uint8_t* data, size_t size, WebPBitstreamFeatures* features, int version),
             (data, size, features, version))
KITE_FORWARD(webpLibrary, VP8StatusCode, WebPDecode, VP8_STATUS_UNSUPPORTED_FEATURE,
             (const uint8_t* data, size_t size, WebPDecoderConfig* config), (data, size, config))
KITE_FORWARD_VOID(webpLibrary, WebPFreeDecBuffer, (WebPDecBuffer * buffer), (buffer))

}  // extern "C"
