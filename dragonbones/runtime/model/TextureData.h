#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/geom/Rectangle.h"

namespace dragonBones {

class TextureAtlasData;

// One named region of an atlas. `frame` (owned, may be null) is the untrimmed frame of
// a trimmed region.
class TextureData : public BaseObject {
public:
    static Rectangle* createRectangle() { return new Rectangle(); }

    bool rotated = false;
    std::string name;
    Rectangle region;
    Rectangle* frame = nullptr;
    TextureAtlasData* parent = nullptr;

    Rectangle* getRegion() { return &region; }
    Rectangle* getFrame() const { return frame; }
    void setFrame(Rectangle* value);
    TextureAtlasData* getParent() const { return parent; }
    void setParent(TextureAtlasData* value) { parent = value; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
