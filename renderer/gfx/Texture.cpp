/*
 * Does what textures share at both ends of their life: init resets size and sampling state, and
 * the destructor deletes the GL name.
 */
#include "renderer/gfx/Texture.h"

#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/RendererLog.h"

namespace kite {
namespace renderer {

Texture::~Texture() {
    if (_glID == 0) {
        rendererLog('E', 68, "Invalid texture: %p", static_cast<void*>(this));
        return;
    }
    glStateCache::deleteTextures(1, &_glID);
}

// Generates no GL name; Texture2D::init does that once this has returned true.
bool Texture::init(DeviceGraphics* device) {
    if (device == nullptr) return false;
    _device = device;
    _hasMipmap = false;
    _compressed = false;
    _minFilter = _magFilter = _mipFilter = kFilterLinear;
    _anisotropy = 1;
    _wrapS = _wrapT = GL_REPEAT;
    _width = _height = 4;
    return true;
}

}  // namespace renderer
}  // namespace kite
