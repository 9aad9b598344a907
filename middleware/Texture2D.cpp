/*
 * Passes sampling changes to a callback together with the script side's texture index, and holds
 * one reference to the device texture.
 */
#include "middleware/Texture2D.h"

#include "renderer/gfx/Texture2D.h"

namespace kite {
namespace middleware {

Texture2D::~Texture2D() {
    if (_nativeTexture != nullptr) _nativeTexture->release();
}

void Texture2D::setTexParameters(const TexParams& params) {
    if (_texParamCallback) {
        _texParamCallback(_realTextureIndex, params.minFilter, params.magFilter, params.wrapS, params.wrapT);
    }
}

// Without the early return, setting the same texture again could release its last reference before
// the retain.
void Texture2D::setNativeTexture(renderer::Texture2D* texture) {
    if (texture == _nativeTexture) return;
    if (_nativeTexture != nullptr) _nativeTexture->release();
    _nativeTexture = texture;
    if (_nativeTexture != nullptr) _nativeTexture->retain();
}

}  // namespace middleware
}  // namespace kite
