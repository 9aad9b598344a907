/*
 * Builds a middleware texture for tests, backed by a GL texture when a device is given, and
 * releases both on destruction.
 */
#include "PixelTexture.h"

#include "middleware/Texture2D.h"
#include "renderer/gfx/Texture2D.h"

namespace kite {
namespace middleware {
namespace test {

PixelTexture::PixelTexture(renderer::DeviceGraphics* device, const std::vector<uint8_t>& pixels, int width,
                           int height, int realIndex) {
    _texture = new Texture2D();
    _texture->setPixelsWide(width);
    _texture->setPixelsHigh(height);
    _texture->setRealTextureIndex(realIndex);
    // The size and index are already set, and _native stays null, which the destructor checks for.
    if (device == nullptr) return;
    renderer::Texture::Options options;
    options.glInternalFormat = options.glFormat = 6408;  // GL_RGBA
    options.width = static_cast<uint16_t>(width);
    options.height = static_cast<uint16_t>(height);
    options.minFilter = options.magFilter = renderer::Texture::kFilterNearest;
    options.mipFilter = renderer::Texture::kFilterNone;
    // The options only point at the bytes, so this copy has to live until init has returned.
    std::vector<uint8_t> bytes = pixels;
    options.images = {{bytes.data(), bytes.size()}};
    _native = new renderer::Texture2D();
    _native->init(device, options);
    _texture->setNativeTexture(_native);
}

PixelTexture::~PixelTexture() {
    _texture->release();
    if (_native != nullptr) _native->release();
}

}  // namespace test
}  // namespace middleware
}  // namespace kite
