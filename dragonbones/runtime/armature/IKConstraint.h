#pragma once

#include "dragonbones/runtime/armature/Constraint.h"

namespace dragonBones {

// Turns a bone (chain 0) or a bone and its parent (chain 1) towards a target bone.
class IKConstraint : public Constraint {
    DRAGONBONES_POOLED_CLASS(IKConstraint)

public:
    IKConstraint() = default;
    ~IKConstraint() override { clearObject(); }

    bool _scaleEnabled = false;
    bool _bendPositive = true;
    float _weight = 1.0f;

    void init(const ConstraintData* constraintData, Armature* armatureValue) override;
    void update() override;
    void invalidUpdate() override;

protected:
    void clearObject() override;

private:
    // The rotation that points the bone's x axis (its reversed axis when scaled by a negative
    // factor) at the target.
    static float aimAngle(const Bone& bone, float targetX, float targetY);
    void aimBone(Bone& bone, float targetX, float targetY, float weight) const;
    void bendChain(float targetX, float targetY);
    // How far the parent turns off the line to the target for the child to reach it. In
    // double precision: near full reach the cosine is close to 1, where a single-precision
    // rounding of it is an angle of a third of a thousandth of a radian.
    static double bendAngle(double upperLength, double lowerLength, double targetDistance);
};

}  // namespace dragonBones
