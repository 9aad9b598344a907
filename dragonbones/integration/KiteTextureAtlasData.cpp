/*
 * Ties an atlas to its engine texture and gives its regions sprite frames cut from it. Setting a
 * texture retains it and cuts frames, and setting null drops them. One reference is held until the
 * texture is replaced or the object is cleared.
 */
#include "dragonbones/integration/KiteTextureAtlasData.h"

#include "dragonbones/integration/KiteTextureData.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Size.h"
#include "foundation/math/Vec2.h"
#include "middleware/SpriteFrame.h"
#include "middleware/Texture2D.h"

namespace dragonBones {

TextureData* KiteTextureAtlasData::createTexture() const { return BaseObject::borrowObject<KiteTextureData>(); }

void KiteTextureAtlasData::setRenderTexture(kite::middleware::Texture2D* texture) {
    // Returning early also keeps the release below from dropping the last reference to a texture
    // that is about to be retained again.
    if (texture == _renderTexture) return;
    if (_renderTexture != nullptr) _renderTexture->release();
    _renderTexture = texture;
    if (texture == nullptr) {
        dropSpriteFrames();
        return;
    }
    texture->retain();
    cutSpriteFrames();
}

void KiteTextureAtlasData::cutSpriteFrames() {
    for (auto& entry : textures) {
        auto* region = static_cast<KiteTextureData*>(entry.second);
        if (region == nullptr || region->getSpriteFrame() != nullptr) continue;
        // A rotated region lies turned in the atlas, so its packed size is swapped.
        const float width = region->rotated ? region->region.height : region->region.width;
        const float height = region->rotated ? region->region.width : region->region.height;
        // A rotated region of 30 by 50 gives a 50 by 30 rectangle at the same origin.
        const kite::Rect rect(region->region.x, region->region.y, width, height);
        region->setSpriteFrame(kite::middleware::SpriteFrame::createWithTexture(
            _renderTexture, rect, region->rotated, kite::Vec2(0, 0), kite::Size(width, height)));
    }
}

void KiteTextureAtlasData::dropSpriteFrames() {
    for (auto& entry : textures) {
        if (entry.second != nullptr) static_cast<KiteTextureData*>(entry.second)->setSpriteFrame(nullptr);
    }
}

void KiteTextureAtlasData::clearObject() {
    TextureAtlasData::clearObject();
    if (_renderTexture != nullptr) _renderTexture->release();
    // Without this, a reused object would release the texture a second time.
    _renderTexture = nullptr;
}

}  // namespace dragonBones
