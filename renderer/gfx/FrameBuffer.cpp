/*
 * Manages the life of a GL framebuffer name and the references to its attachments. The setters
 * only record targets and make no GL calls; destroy gives up both the targets and the name, and
 * also runs from the destructor.
 */
#include "renderer/gfx/FrameBuffer.h"

#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/RenderTarget.h"
#include "renderer/gfx/RetainedSlot.h"

namespace kite {
namespace renderer {

FrameBuffer::~FrameBuffer() { destroy(); }

bool FrameBuffer::init(DeviceGraphics* device, uint16_t width, uint16_t height) {
    _device = device;
    _width = width;
    _height = height;
    gl.GenFramebuffers(1, &_glID);
    return true;
}

void FrameBuffer::destroy() {
    for (RenderTarget* target : _colorBuffers) {
        if (target) target->release();
    }
    _colorBuffers.clear();
    assignRetained(_depthBuffer, nullptr);
    assignRetained(_stencilBuffer, nullptr);
    assignRetained(_depthStencilBuffer, nullptr);
    // Zeroing the name lets the destructor run after an explicit destroy without deleting twice.
    if (_glID != 0) {
        gl.DeleteFramebuffers(1, &_glID);
        _glID = 0;
    }
}

void FrameBuffer::setColorBuffers(const std::vector<RenderTarget*>& targets) {
    if (&targets == &_colorBuffers) return;
    // Retain the new targets before releasing the old, so one present in both lists never loses
    // its last reference in between.
    for (RenderTarget* target : targets) {
        if (target) target->retain();
    }
    for (RenderTarget* target : _colorBuffers) {
        if (target) target->release();
    }
    _colorBuffers = targets;
}

void FrameBuffer::setColorBuffer(RenderTarget* target, uint32_t index) {
    // Index 2 on an empty list leaves entries 0 and 1 null, hence the null checks in the loops
    // above.
    if (index >= _colorBuffers.size()) _colorBuffers.resize(index + 1, nullptr);
    assignRetained(_colorBuffers[index], target);
}

void FrameBuffer::setDepthBuffer(RenderTarget* target) { assignRetained(_depthBuffer, target); }
void FrameBuffer::setStencilBuffer(RenderTarget* target) { assignRetained(_stencilBuffer, target); }
void FrameBuffer::setDepthStencilBuffer(RenderTarget* target) { assignRetained(_depthStencilBuffer, target); }

}  // namespace renderer
}  // namespace kite
