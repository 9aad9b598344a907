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

void IKConstraint::aimBone(Bone& bone, float targetX, float targetY, float weight) const {
    bone.updateGlobalTransform();
    Transform& global = bone.global;
    float aim = std::atan2(targetY - global.y, targetX - global.x);
    if (global.scaleX < 0.0f) {
        aim += Transform::PI;
    }
    global.rotation += Transform::normalizeRadian(aim - global.rotation) * weight;
    bone.updateByConstraint();
}

void IKConstraint::bendChain(float targetX, float targetY) {
    Bone& parent = *_root;
    Bone& child = *_bone;
    parent.updateGlobalTransform();
    child.updateGlobalTransform();
    const float parentX = parent.global.x, parentY = parent.global.y;
    const float childX = child.global.x, childY = child.global.y;
    const float childRotation = child.global.rotation;
    const float upperLength = std::hypot(childX - parentX, childY - parentY);
    const float lowerLength = child._boneData->length * child.global.scaleX;
    const float targetDistance = std::hypot(targetX - parentX, targetY - parentY);
    const float toTarget = std::atan2(targetY - parentY, targetX - parentX);
    const float toChild = std::atan2(childY - parentY, childX - parentX);

    // The angle at the parent between the target and the child's new place (law of
    // cosines); out of reach, the chain stretches straight at the target.
    float bend = 0.0f;
    if (upperLength > 0.0f && targetDistance > 0.0f && targetDistance < upperLength + std::fabs(lowerLength)) {
        const float cosine = (upperLength * upperLength + targetDistance * targetDistance -
                              lowerLength * lowerLength) / (2.0f * upperLength * targetDistance);
        bend = std::acos(std::max(-1.0f, std::min(1.0f, cosine)));
    }
    // In a mirrored armature the chain bends the mirrored way.
    const bool mirrored = _armature->getFlipX() != _armature->getFlipY();
    const float newToChild = _bendPositive != mirrored ? toTarget - bend : toTarget + bend;
    parent.global.rotation += Transform::normalizeRadian(newToChild - toChild) * _weight;
    parent.updateByConstraint();

    // The child follows its parent's new matrix, then turns to the target from the
    // direction it had before the parent turned (the two agree at full weight).
    child.invalidUpdate();
    child.update(child._cachedFrameIndex);
    child.updateGlobalTransform();
    child.global.rotation = childRotation;
    aimBone(child, targetX, targetY, _weight);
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
