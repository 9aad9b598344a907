#include "dragonbones/runtime/armature/IKConstraint.h"

#include <algorithm>
#include <cmath>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/IKConstraintData.h"

namespace dragonBones {

void IKConstraint::init(const ConstraintData* constraintData, Armature* armatureValue) {
    if (_constraintData) {
        return;
    }
    const auto* data = static_cast<const IKConstraintData*>(constraintData);
    _constraintData = constraintData;
    _armature = armatureValue;
    _target = _armature->getBone(data->target->name);
    _bone = _armature->getBone(data->bone->name);
    _root = data->root ? _armature->getBone(data->root->name) : nullptr;
    _scaleEnabled = data->scaleEnabled;
    _bendPositive = data->bendPositive;
    _weight = data->weight;
    _bone->_hasConstraint = true;
    if (_root) {
        _root->_hasConstraint = true;
    }
    _armature->_addConstraint(this);
}

float IKConstraint::aimAngle(const Bone& bone, float targetX, float targetY) {
    float aim = std::atan2(targetY - bone.global.y, targetX - bone.global.x);
    if (bone.global.scaleX < 0.0f) {
        aim += Transform::PI;
    }
    return aim;
}

void IKConstraint::aimBone(Bone& bone, float targetX, float targetY, float weight) const {
    bone.updateGlobalTransform();
    Transform& global = bone.global;
    global.rotation += Transform::normalizeRadian(aimAngle(bone, targetX, targetY) - global.rotation) * weight;
    bone.updateByConstraint();
}

double IKConstraint::bendAngle(double upperLength, double lowerLength, double targetDistance) {
    const double lower = std::fabs(lowerLength);
    // Nearer than the child is longer than the parent (a parent of no length, a target on
    // the parent's origin): the chain folds back, the parent turned away from the target.
    if (targetDistance < lower - upperLength) {
        return Transform::PI;
    }
    // Out of reach, the chain stretches straight at the target.
    if (upperLength <= 0.0 || targetDistance <= 0.0 || targetDistance >= upperLength + lower) {
        return 0.0;
    }
    // The angle at the parent between the target and the child's new place (law of cosines).
    const double cosine = (upperLength * upperLength + targetDistance * targetDistance - lower * lower) /
                          (2.0 * upperLength * targetDistance);
    return std::acos(std::max(-1.0, std::min(1.0, cosine)));
}

void IKConstraint::bendChain(float targetX, float targetY) {
    Bone& parent = *_root;
    Bone& child = *_bone;
    parent.updateGlobalTransform();
    child.updateGlobalTransform();
    const float parentX = parent.global.x, parentY = parent.global.y;
    const float childX = child.global.x, childY = child.global.y;
    const float childRotation = child.global.rotation;
    // The chain's lengths and angles in double precision (see bendAngle).
    const double upperLength = std::hypot(double(childX) - parentX, double(childY) - parentY);
    const double lowerLength = double(child._boneData->length) * child.global.scaleX;
    const double targetDistance = std::hypot(double(targetX) - parentX, double(targetY) - parentY);
    const double toTarget = std::atan2(double(targetY) - parentY, double(targetX) - parentX);
    const double toChild = std::atan2(double(childY) - parentY, double(childX) - parentX);
    const double bend = bendAngle(upperLength, lowerLength, targetDistance);
    // Under a mirrored bone (a flipped armature's root is one) the chain bends the mirrored
    // way; the chain's own parent mirrored by its own scale or skew bends it as set up.
    const Bone* above = parent.getParent();
    const bool mirrored = above ? above->globalTransformMatrix.determinant() < 0.0f
                                : _armature->getFlipX() != _armature->getFlipY();
    const double newToChild = _bendPositive != mirrored ? toTarget - bend : toTarget + bend;
    const float fullTurn = Transform::normalizeRadian(static_cast<float>(newToChild - toChild));
    const float turn = fullTurn * _weight;
    parent.global.rotation += turn;
    parent.updateByConstraint();

    // The child is carried round the parent's origin by the turn, whatever it inherits, and
    // aims at the target from there. Its whole turn is the parent's whole turn and, from
    // there, the shorter way to the aim; it takes the weight's part of that turn, the long
    // way round when the turn is past half a turn.
    const double cosine = std::cos(double(turn)), sine = std::sin(double(turn));
    const double offsetX = double(childX) - parentX, offsetY = double(childY) - parentY;
    child.global.x = static_cast<float>(parentX + offsetX * cosine - offsetY * sine);
    child.global.y = static_cast<float>(parentY + offsetX * sine + offsetY * cosine);
    const float carried = childRotation + fullTurn;
    const float aimed = Transform::normalizeRadian(aimAngle(child, targetX, targetY) - carried);
    child.global.rotation = childRotation + (fullTurn + aimed) * _weight;
    child.updateByConstraint();
}

void IKConstraint::update() {
    const float targetX = _target->globalTransformMatrix.tx;
    const float targetY = _target->globalTransformMatrix.ty;
    if (_root && _root != _bone) {
        bendChain(targetX, targetY);
    } else {
        aimBone(*_bone, targetX, targetY, _weight);
    }
}

void IKConstraint::invalidUpdate() {
    _bone->invalidUpdate();
    if (_root) {
        _root->invalidUpdate();
    }
}

void IKConstraint::clearObject() {
    Constraint::clearObject();
    _scaleEnabled = false;
    _bendPositive = true;
    _weight = 1.0f;
}

}  // namespace dragonBones
