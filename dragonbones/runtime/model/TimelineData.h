#pragma once

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"

namespace dragonBones {

// One timeline of an animation: its kind and where its record starts in the data's
// timeline array.
class TimelineData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(TimelineData)

public:
    TimelineData() = default;
    ~TimelineData() override { clearObject(); }

    TimelineType type = TimelineType::BoneAll;
    unsigned int offset = 0;
    int frameIndicesOffset = -1;
    unsigned int keyFrameCount = 0;

protected:
    void clearObject() override {
        type = TimelineType::BoneAll;
        offset = 0;
        frameIndicesOffset = -1;
        keyFrameCount = 0;
    }
};

}  // namespace dragonBones
