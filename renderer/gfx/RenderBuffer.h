#pragma once

#include "renderer/gfx/RenderTarget.h"

#include <cstdint>

namespace kite {
namespace renderer {

class DeviceGraphics;

// A GL renderbuffer: colour, depth or stencil storage that a frame buffer attaches.
class RenderBuffer final : public RenderTarget {
public:
    static RenderBuffer* create(DeviceGraphics* device, uint32_t format, uint16_t width, uint16_t height);

    RenderBuffer() = default;
    ~RenderBuffer() override;

    // Generates the renderbuffer and allocates its storage; always true.
    bool init(DeviceGraphics* device, uint32_t format, uint16_t width, uint16_t height);
    // Re-allocates the storage at the new size; always true.
    bool update(uint16_t width, uint16_t height);

    uint32_t getFormat() const { return _format; }
    uint16_t getWidth() const { return _width; }
    uint16_t getHeight() const { return _height; }

private:
    void allocateStorage();

    DeviceGraphics* _device = nullptr;
    uint32_t _format = 32854;  // GL_RGBA4
    uint16_t _width = 0;
    uint16_t _height = 0;
};

}  // namespace renderer
}  // namespace kite
