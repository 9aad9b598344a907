#pragma once

#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class BoneData;

// The bones that weigh a mesh's vertices; the weights themselves live in the data's
// integer and float arrays at `offset` (see WeightLayout).
class WeightData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(WeightData)

public:
    WeightData() = default;
    ~WeightData() override { clearObject(); }

    unsigned int count = 0;  // bone entries over all vertices
    unsigned int offset = 0;
    std::vector<BoneData*> bones;

    void addBone(BoneData* value) { bones.push_back(value); }

protected:
    void clearObject() override {
        count = 0;
        offset = 0;
        bones.clear();
    }
};

}  // namespace dragonBones
