#pragma once

#include "dragonbones/runtime/model/TextureAtlasData.h"

namespace kite {
namespace middleware {
class Texture2D;
}
}  // namespace kite

namespace dragonBones {

// An atlas over one engine texture, handed in by script; setting it cuts a sprite frame
// for every region that has none yet.
class KiteTextureAtlasData : public TextureAtlasData {
    DRAGONBONES_POOLED_CLASS(KiteTextureAtlasData)

public:
    KiteTextureAtlasData() { clearObject(); }
    ~KiteTextureAtlasData() override { clearObject(); }

    TextureData* createTexture() const override;

    // The atlas holds exactly one reference on its texture; null releases every region's
    // sprite frame.
    void setRenderTexture(kite::middleware::Texture2D* texture);
    kite::middleware::Texture2D* getRenderTexture() const { return _renderTexture; }

protected:
    void clearObject() override;

private:
    void cutSpriteFrames();
    void dropSpriteFrames();

    kite::middleware::Texture2D* _renderTexture = nullptr;
};

}  // namespace dragonBones
