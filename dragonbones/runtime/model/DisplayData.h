#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/Transform.h"

namespace dragonBones {

class SkinData;

// What a slot can show: an image, a child armature, a mesh, a bounding box or a path.
class DisplayData : public BaseObject {
public:
    DisplayType type = DisplayType::Image;
    std::string name;
    std::string path;
    Transform transform;  // relative to the slot's bone
    SkinData* parent = nullptr;

    DisplayType getType() const { return type; }

protected:
    void clearObject() override {
        type = DisplayType::Image;
        name.clear();
        path.clear();
        transform.identity();
        parent = nullptr;
    }
};

}  // namespace dragonBones
