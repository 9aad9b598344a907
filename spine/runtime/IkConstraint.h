/*
 * Holds one skeleton's working copy of an IK constraint and solves it on update. The settings are
 * copied from the data at construction, and setters and timelines then change only these copies.
 * The static apply methods take all they need as arguments, so they also work without a constraint
 * object.
 */
#pragma once

#include "spine/runtime/Updatable.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Bone;
class IkConstraintData;
class Skeleton;

// Turns one bone, or a parent and child, so the chain's tip reaches the target bone.
class IkConstraint : public Updatable {
public:
    IkConstraint(IkConstraintData& data, Skeleton& skeleton);

    static void apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform,
                      float alpha);
    static void apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                      float softness, float alpha);

    void update() override;
    bool isActive() override { return _active; }
    void setActive(bool value) override { _active = value; }
    void apply() { update(); }

    int getOrder();
    IkConstraintData& getData() { return _data; }
    Vector<Bone*>& getBones() { return _bones; }
    Bone* getTarget() { return _target; }
    void setTarget(Bone* value) { _target = value; }
    int getBendDirection() const { return _bendDirection; }
    void setBendDirection(int value) { _bendDirection = value; }
    bool getCompress() const { return _compress; }
    void setCompress(bool value) { _compress = value; }
    bool getStretch() const { return _stretch; }
    void setStretch(bool value) { _stretch = value; }
    float getMix() const { return _mix; }
    void setMix(float value) { _mix = value; }
    float getSoftness() const { return _softness; }
    void setSoftness(float value) { _softness = value; }

private:
    // Must outlive the constraint; uniform has no copy here and is read from it at each one-bone
    // update.
    IkConstraintData& _data;
    Vector<Bone*> _bones;
    // May be null, in which case update leaves the bones alone.
    Bone* _target;
    // Multiplied into the child's angle, so 1 and -1 bend to opposite sides.
    int _bendDirection;
    bool _compress, _stretch;
    float _mix, _softness;
    // Starts false. update does not test it, but IkConstraintTimeline skips an inactive
    // constraint.
    bool _active;
};

}  // namespace spine
