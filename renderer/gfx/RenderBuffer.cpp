/*
 * Creates, resizes and deletes one GL renderbuffer. init and update both save the current binding,
 * let allocateStorage bind this renderbuffer, and then put the old binding back, so callers keep
 * the binding they had.
 */
#include "renderer/gfx/RenderBuffer.h"

#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/RendererLog.h"

namespace kite {
namespace renderer {

RenderBuffer* RenderBuffer::create(DeviceGraphics* device, uint32_t format, uint16_t width, uint16_t height) {
    return createAutoreleased<RenderBuffer>(device, format, width, height);
}

RenderBuffer::~RenderBuffer() {
    // The name is 0 when init never generated a renderbuffer; there is nothing to delete, only a
    // message to log.
    if (_glID == 0) {
        rendererLog('E', 43, "The render-buffer (%p) is invalid!", static_cast<void*>(this));
        return;
    }
    gl.DeleteRenderbuffers(1, &_glID);
}

bool RenderBuffer::init(DeviceGraphics* device, uint32_t format, uint16_t width, uint16_t height) {
    _device = device;
    _format = format;
    _width = width;
    _height = height;
    GLint previous = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    gl.GenRenderbuffers(1, &_glID);
    allocateStorage();
    gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    return true;
}

// Needs the name generated by init. That name stays the same, so frame buffers can keep it
// attached, but the old contents are lost.
bool RenderBuffer::update(uint16_t width, uint16_t height) {
    _width = width;
    _height = height;
    GLint previous = 0;
    gl.GetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    allocateStorage();
    gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    return true;
}

// Leaves this renderbuffer bound; callers restore the binding they found.
void RenderBuffer::allocateStorage() {
    gl.BindRenderbuffer(GL_RENDERBUFFER, _glID);
    gl.RenderbufferStorage(GL_RENDERBUFFER, _format, _width, _height);
}

}  // namespace renderer
}  // namespace kite
