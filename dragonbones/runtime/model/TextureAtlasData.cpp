/*
 * Keeps an atlas's regions by name and owns them: a replaced region and those left at clearing go
 * back to their pool.
 */
#include "dragonbones/runtime/model/TextureAtlasData.h"

#include "dragonbones/runtime/model/TextureData.h"

namespace dragonBones {

void TextureAtlasData::addTexture(TextureData* value) {
    if (!value) {
        return;
    }
    auto found = textures.find(value->name);
    if (found != textures.end()) {
        // Adding the same region again changes nothing; without this test it would be returned to
        // its pool while still filed here.
        if (found->second == value) {
            return;
        }
        found->second->returnToPool();
    }
    value->parent = this;
    textures[value->name] = value;
}

TextureData* TextureAtlasData::getTexture(const std::string& textureName) const {
    auto found = textures.find(textureName);
    return found == textures.end() ? nullptr : found->second;
}

void TextureAtlasData::clearObject() {
    for (auto& entry : textures) {
        entry.second->returnToPool();
    }
    autoSearch = false;
    width = height = 0;
    scale = 1.0f;
    name.clear();
    imagePath.clear();
    textures.clear();
}

}  // namespace dragonBones
