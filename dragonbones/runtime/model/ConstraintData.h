#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class BoneData;

// A constraint on `bone` (and, for a chain, its parent `root`) towards `target`.
class ConstraintData : public BaseObject {
public:
    int order = 0;
    std::string name;
    const BoneData* target = nullptr;
    const BoneData* root = nullptr;
    const BoneData* bone = nullptr;

protected:
    void clearObject() override {
        order = 0;
        name.clear();
        target = root = bone = nullptr;
    }
};

}  // namespace dragonBones
