/*
 * Holds the live state of one transform constraint: the bones it moves, the target bone and four
 * mix strengths. The mixes are this object's own copies, so TransformConstraintTimeline can change
 * them on every apply while the shared TransformConstraintData keeps the set-up values. The work
 * is entered through update, and apply is just another name for it.
 */
#pragma once

#include "spine/runtime/Updatable.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Bone;
class Skeleton;
class TransformConstraintData;

// Moves bones towards the target bone's rotation, position, scale and shear, in world or
// local space, absolutely or relative to what the bones have.
class TransformConstraint : public Updatable {
public:
    TransformConstraint(TransformConstraintData& data, Skeleton& skeleton);

    void update() override;
    bool isActive() override { return _active; }
    void setActive(bool value) override { _active = value; }
    void apply() { update(); }

    int getOrder();
    TransformConstraintData& getData() { return _data; }
    Vector<Bone*>& getBones() { return _bones; }
    Bone* getTarget() { return _target; }
    // Swaps the pointer only; the previous target is neither deleted nor told.
    void setTarget(Bone* value) { _target = value; }
    float getRotateMix() const { return _rotateMix; }
    void setRotateMix(float value) { _rotateMix = value; }
    float getTranslateMix() const { return _translateMix; }
    void setTranslateMix(float value) { _translateMix = value; }
    float getScaleMix() const { return _scaleMix; }
    void setScaleMix(float value) { _scaleMix = value; }
    float getShearMix() const { return _shearMix; }
    void setShearMix(float value) { _shearMix = value; }

private:
    void applyAbsoluteWorld();
    void applyRelativeWorld();
    void applyAbsoluteLocal();
    void applyRelativeLocal();

    // Held by reference, so the data must outlive the constraint.
    TransformConstraintData& _data;
    Vector<Bone*> _bones;
    Bone* _target;
    float _rotateMix, _translateMix, _scaleMix, _shearMix;
    bool _active;
};

}  // namespace spine
