/*
 * Defines pooled texture and atlas types that add no image to the runtime's own; the atlas
 * overrides createTexture so that its entries are of the headless kind.
 */
#pragma once

#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/TextureData.h"

namespace dragonBones {

class HeadlessTextureData : public TextureData {
    DRAGONBONES_POOLED_CLASS(HeadlessTextureData)

public:
    HeadlessTextureData() = default;
    ~HeadlessTextureData() override { clearObject(); }
};

class HeadlessTextureAtlasData : public TextureAtlasData {
    DRAGONBONES_POOLED_CLASS(HeadlessTextureAtlasData)

public:
    HeadlessTextureAtlasData() = default;
    ~HeadlessTextureAtlasData() override { clearObject(); }

    TextureData* createTexture() const override;
};

}  // namespace dragonBones
