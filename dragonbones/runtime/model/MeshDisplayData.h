/*
 * Defines the display that shows a textured mesh. The texture is only referenced and is not
 * released on clearing.
 */
#pragma once

#include "dragonbones/runtime/model/DisplayData.h"
#include "dragonbones/runtime/model/VerticesData.h"

namespace dragonBones {

class TextureData;

class MeshDisplayData : public DisplayData {
    DRAGONBONES_POOLED_CLASS(MeshDisplayData)

public:
    MeshDisplayData() { clearObject(); }
    ~MeshDisplayData() override { clearObject(); }

    VerticesData vertices;
    TextureData* texture = nullptr;

protected:
    void clearObject() override {
        DisplayData::clearObject();
        // Must come after the base clearObject, which sets type to Image.
        type = DisplayType::Mesh;
        vertices.clear();
        texture = nullptr;
    }
};

}  // namespace dragonBones
