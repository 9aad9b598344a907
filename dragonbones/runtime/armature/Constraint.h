/*
 * Holds the pointers that concrete constraints share and hands them out through getters, leaving
 * setup and the correction itself to subclasses.
 */
#pragma once

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class Armature;
class Bone;
class ConstraintData;

// A per-frame correction of bone transforms; runs right after its bone was updated.
class Constraint : public BaseObject {
public:
    virtual void init(const ConstraintData* constraintData, Armature* armatureValue) = 0;
    virtual void update() = 0;
    virtual void invalidUpdate() = 0;

    const ConstraintData* getConstraintData() const { return _constraintData; }
    Bone* getBone() const { return _bone; }
    Bone* getRoot() const { return _root; }
    Bone* getTarget() const { return _target; }

    const ConstraintData* _constraintData = nullptr;
    Armature* _armature = nullptr;
    Bone* _target = nullptr;
    Bone* _root = nullptr;
    Bone* _bone = nullptr;

protected:
    // Only forgets the pointers, as none of these objects is released here; an override must still
    // call this, or a pooled constraint keeps its old bones.
    void clearObject() override {
        _constraintData = nullptr;
        _armature = nullptr;
        _target = _root = _bone = nullptr;
    }
};

}  // namespace dragonBones
