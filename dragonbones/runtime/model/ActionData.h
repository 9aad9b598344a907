#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"

namespace dragonBones {

class BoneData;
class SlotData;
class UserData;

// One action of a key frame or of an armature's default list: play an animation, or
// raise a frame or sound event.
class ActionData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(ActionData)

public:
    ActionData() = default;
    ~ActionData() override { clearObject(); }

    ActionType type = ActionType::Play;
    std::string name;
    const BoneData* bone = nullptr;
    const SlotData* slot = nullptr;
    UserData* data = nullptr;

protected:
    void clearObject() override;
};

}  // namespace dragonBones
