/*
 * Decodes a WebP image straight into the output raster. The header is read first, because its size
 * and alpha flag decide the allocation and the colour layout that libwebp is then told to write.
 */
#include "foundation/image/WebpDecoder.h"

#include <webp/decode.h>

#include "foundation/Log.h"

namespace kite {

bool WebpDecoder::decode(const unsigned char* bytes, size_t length, ImageContent& out) {
    WebPDecoderConfig config;
    // The order matters: the configuration must be initialised before the features are stored in
    // it.
    if (bytes == nullptr || !WebPInitDecoderConfig(&config) ||
        WebPGetFeatures(bytes, length, &config.input) != VP8_STATUS_OK) {
        kite::log("WebP image: the header cannot be read");
        return false;
    }
    const bool alpha = config.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    if (!out.allocateRaster("WebP image", config.input.width, config.input.height, bytesPerPixel)) return false;
    // Straight colour, as a PNG of the same picture gives it.
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    // libwebp writes into the raster's own memory, bounded by the stride and size below.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.data();
    config.output.u.RGBA.stride = out.width * bytesPerPixel;
    config.output.u.RGBA.size = static_cast<size_t>(out.dataLength());
    const VP8StatusCode status = WebPDecode(bytes, length, &config);
    // External memory is not released by this call, so the raster survives it.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        kite::log("WebP image: decoding failed with status %d", static_cast<int>(status));
        return false;
    }
    out.renderFormat = alpha ? ImagePixelFormat::RGBA8888 : ImagePixelFormat::RGB888;
    out.premultipliedAlpha = false;
    return true;
}

}  // namespace kite
