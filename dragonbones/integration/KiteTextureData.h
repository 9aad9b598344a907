#pragma once

#include "dragonbones/runtime/model/TextureData.h"

namespace kite {
namespace middleware {
class SpriteFrame;
}
}  // namespace kite

namespace dragonBones {

// One atlas region as the engine draws it: the sprite frame cut for it from the atlas's
// render texture.
class KiteTextureData : public TextureData {
    DRAGONBONES_POOLED_CLASS(KiteTextureData)

public:
    KiteTextureData() { clearObject(); }
    ~KiteTextureData() override { clearObject(); }

    kite::middleware::SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    // Holds one reference on the frame; null drops the held one.
    void setSpriteFrame(kite::middleware::SpriteFrame* frame);

protected:
    void clearObject() override;

private:
    kite::middleware::SpriteFrame* _spriteFrame = nullptr;
};

}  // namespace dragonBones
