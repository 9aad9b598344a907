/*
 * Defines the display that shows a single image. The texture is only referenced: clearing drops
 * the pointer without releasing it.
 */
#pragma once

#include "dragonbones/runtime/geom/Point.h"
#include "dragonbones/runtime/model/DisplayData.h"

namespace dragonBones {

class TextureData;

class ImageDisplayData : public DisplayData {
    DRAGONBONES_POOLED_CLASS(ImageDisplayData)

public:
    ImageDisplayData() { clearObject(); }
    ~ImageDisplayData() override { clearObject(); }

    Point pivot;  // relative to the texture's size, 0.5 is the centre
    TextureData* texture = nullptr;

protected:
    void clearObject() override {
        DisplayData::clearObject();
        type = DisplayType::Image;
        // The constructor reaches this through clearObject, so a new display also starts with a
        // centred pivot.
        pivot.x = pivot.y = 0.5f;
        texture = nullptr;
    }
};

}  // namespace dragonBones
