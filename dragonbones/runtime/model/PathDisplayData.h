/*
 * Defines the display that carries a path, with its vertices and curve lengths. It draws no
 * texture of its own and holds none.
 */
#pragma once

#include <vector>

#include "dragonbones/runtime/model/DisplayData.h"
#include "dragonbones/runtime/model/VerticesData.h"

namespace dragonBones {

class PathDisplayData : public DisplayData {
    DRAGONBONES_POOLED_CLASS(PathDisplayData)

public:
    PathDisplayData() { clearObject(); }
    ~PathDisplayData() override { clearObject(); }

    bool closed = false;
    bool constantSpeed = false;
    VerticesData vertices;
    std::vector<float> curveLengths;

protected:
    void clearObject() override {
        DisplayData::clearObject();
        // Set after the base reset, which would otherwise leave the type as Image.
        type = DisplayType::Path;
        closed = constantSpeed = false;
        vertices.clear();
        curveLengths.clear();
    }
};

}  // namespace dragonBones
