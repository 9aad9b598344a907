/*
 * Keeps a region's sprite frame alive by reference count, clearing through the same setter that
 * swaps frames.
 */
#include "dragonbones/integration/KiteTextureData.h"

#include "middleware/SpriteFrame.h"

namespace dragonBones {

void KiteTextureData::setSpriteFrame(kite::middleware::SpriteFrame* frame) {
    if (frame == _spriteFrame) return;
    if (frame != nullptr) frame->retain();
    if (_spriteFrame != nullptr) _spriteFrame->release();
    _spriteFrame = frame;
}

void KiteTextureData::clearObject() {
    TextureData::clearObject();
    // A repeated clear finds null already held and releases nothing twice.
    setSpriteFrame(nullptr);
}

}  // namespace dragonBones
