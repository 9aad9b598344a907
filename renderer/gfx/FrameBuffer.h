#pragma once

#include "renderer/gfx/GraphicsHandle.h"

#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class DeviceGraphics;
class RenderTarget;

// A GL framebuffer with its attachments. The device binds it and attaches the targets
// when it becomes the device's frame buffer.
class FrameBuffer final : public GraphicsHandle {
public:
    FrameBuffer() = default;
    ~FrameBuffer() override;

    // Generates the GL framebuffer; always true.
    bool init(DeviceGraphics* device, uint16_t width, uint16_t height);
    void destroy();

    void setColorBuffers(const std::vector<RenderTarget*>& targets);
    // Grows the list with null entries up to index when needed.
    void setColorBuffer(RenderTarget* target, uint32_t index);
    void setDepthBuffer(RenderTarget* target);
    void setStencilBuffer(RenderTarget* target);
    void setDepthStencilBuffer(RenderTarget* target);

    const std::vector<RenderTarget*>& getColorBuffers() const { return _colorBuffers; }
    RenderTarget* getDepthBuffer() const { return _depthBuffer; }
    RenderTarget* getStencilBuffer() const { return _stencilBuffer; }
    RenderTarget* getDepthStencilBuffer() const { return _depthStencilBuffer; }
    uint16_t getWidth() const { return _width; }
    uint16_t getHeight() const { return _height; }

private:
    DeviceGraphics* _device = nullptr;
    std::vector<RenderTarget*> _colorBuffers;
    RenderTarget* _depthBuffer = nullptr;
    RenderTarget* _stencilBuffer = nullptr;
    RenderTarget* _depthStencilBuffer = nullptr;
    uint16_t _width = 0;
    uint16_t _height = 0;
};

}  // namespace renderer
}  // namespace kite
