#pragma once

#include <map>
#include <string>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class TextureData;

// An atlas: image path, size, scale and its regions by name. Engines derive from it
// (and from TextureData) to attach their textures.
class TextureAtlasData : public BaseObject {
public:
    bool autoSearch = false;
    unsigned int width = 0;
    unsigned int height = 0;
    float scale = 1.0f;
    std::string name;
    std::string imagePath;
    std::map<std::string, TextureData*> textures;  // owned

    virtual TextureData* createTexture() const = 0;
    // Files the region under its name; a region already filed under that name is freed.
    virtual void addTexture(TextureData* value);
    TextureData* getTexture(const std::string& textureName) const;

protected:
    void clearObject() override;
};

}  // namespace dragonBones
