/*
 * Describes a bone by its length, its set-up pose and which parts of the parent's motion it
 * inherits. The parent link is a plain reference; only the user data is handed back to the pool on
 * clearing.
 */
#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/geom/Transform.h"

namespace dragonBones {

class UserData;

class BoneData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(BoneData)

public:
    BoneData() = default;
    ~BoneData() override { clearObject(); }

    bool inheritTranslation = true;
    bool inheritRotation = true;
    bool inheritScale = true;
    bool inheritReflection = true;
    float length = 0.0f;
    std::string name;
    Transform transform;  // set-up pose relative to the parent bone
    UserData* userData = nullptr;
    BoneData* parent = nullptr;

    // Gives direct write access to the stored pose, not a copy.
    Transform* getTransfrom() { return &transform; }
    BoneData* getParent() const { return parent; }
    void setParent(BoneData* value) { parent = value; }
    UserData* getUserData() const { return userData; }
    // Passes responsibility for the object to the bone, which returns it to the pool when cleared.
    void setUserData(UserData* value) { userData = value; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
