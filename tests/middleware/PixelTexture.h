#pragma once

#include <cstdint>
#include <vector>

namespace kite {
namespace middleware {
class Texture2D;
}
namespace renderer {
class DeviceGraphics;
class Texture2D;
}  // namespace renderer

namespace middleware {
namespace test {

// A middleware texture of the given size and script texture number over a GL texture of
// the RGBA pixels with nearest filtering; without a device, over no GL texture.
class PixelTexture {
public:
    PixelTexture(renderer::DeviceGraphics* device, const std::vector<uint8_t>& pixels, int width, int height,
                 int realIndex);
    ~PixelTexture();
    PixelTexture(const PixelTexture&) = delete;
    PixelTexture& operator=(const PixelTexture&) = delete;

    Texture2D* texture() const { return _texture; }

private:
    Texture2D* _texture = nullptr;
    renderer::Texture2D* _native = nullptr;
};

}  // namespace test
}  // namespace middleware
}  // namespace kite
