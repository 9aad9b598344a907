#pragma once

#include <string>
#include <vector>

#include "dragonbones/runtime/armature/TransformObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"

namespace dragonBones {

class BoneData;

class Bone : public TransformObject {
    DRAGONBONES_POOLED_CLASS(Bone)

public:
    Bone() = default;
    ~Bone() override { clearObject(); }

    OffsetMode offsetMode = OffsetMode::Additive;
    Transform animationPose;  // written by animation timelines

    // Sets the bone up from its data and adds it to the armature.
    void init(const BoneData* boneData, Armature* armatureValue);
    // Recomputes the world transform when it or an ancestor changed this frame.
    void update(int cacheFrameIndex);
    // Recomputes the world matrix from `global` after a constraint wrote it.
    void updateByConstraint();
    void invalidUpdate();
    bool contains(const Bone* value) const;
    bool getVisible() const { return _visible; }
    void setVisible(bool value);
    const std::string& getName() const;
    Bone* getParent() const { return _parent; }
    const BoneData* getBoneData() const { return _boneData; }
    int getOffsetMode() const { return static_cast<int>(offsetMode); }
    void setOffsetMode(int value) { offsetMode = static_cast<OffsetMode>(value); }

    bool _transformDirty = false;
    bool _childrenTransformDirty = false;
    bool _localDirty = true;
    bool _hasConstraint = false;
    bool _visible = true;
    int _cachedFrameIndex = -1;
    unsigned int _index = 0;  // place in its armature's bone list
    const BoneData* _boneData = nullptr;
    Bone* _parent = nullptr;
    std::vector<int>* _cachedFrameIndices = nullptr;

protected:
    void clearObject() override;

private:
    void composeLocal(Transform& local) const;
    void updateGlobalTransformMatrix(const Transform& local);
    // The parent's rotation as the armature would have it unflipped.
    float parentRotationBeforeFlip(bool flipX, bool flipY) const;
};

}  // namespace dragonBones
