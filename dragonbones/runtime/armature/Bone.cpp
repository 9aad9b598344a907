#include "dragonbones/runtime/armature/Bone.h"

#include <cmath>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/BoneData.h"

namespace dragonBones {

namespace {

// The turn a parent gives a bone that inherits its rotation but not its scale: the angle of
// the parent's x axis, or, where a scale of 0 left that axis without length, of its y axis
// (a quarter turn on), so the bone keeps the rotation while taking none of the scale.
double turnOf(const Matrix& parent) {
    if (parent.a != 0.0f || parent.b != 0.0f) {
        return std::atan2(static_cast<double>(parent.b), static_cast<double>(parent.a));
    }
    if (parent.c != 0.0f || parent.d != 0.0f) {
        return std::atan2(-static_cast<double>(parent.c), static_cast<double>(parent.d));
    }
    return 0.0;
}

}  // namespace

void Bone::init(const BoneData* boneData, Armature* armatureValue) {
    if (_boneData) {
        return;
    }
    _boneData = boneData;
    _armature = armatureValue;
    origin = &_boneData->transform;
    _transformDirty = true;
    if (_boneData->parent) {
        _parent = _armature->getBone(_boneData->parent->name);
    }
    _armature->_addBone(this);
}

void Bone::composeLocal(Transform& local) const {
    switch (offsetMode) {
        case OffsetMode::Override:
            local = offset;
            return;
        case OffsetMode::None:
            local = *origin;
            local.add(animationPose);
            return;
        case OffsetMode::Additive:
            local = *origin;
            local.add(animationPose);
            local.add(offset);
            return;
    }
}

void Bone::updateGlobalTransformMatrix(const Transform& local) {
    Matrix& matrix = globalTransformMatrix;
    if (!_parent) {
        global = local;
        // A flipped armature turns its root bones over in the armature's space, angle by
        // angle: each flipped axis adds half a turn to the skew (a skewed root is turned over
        // as the reference runtime turns it, not mirrored exactly). Their children follow
        // through their parents' matrices.
        if (_armature && _armature->getFlipX()) {
            global.x = -global.x;
            global.rotation = Transform::PI - global.rotation;
            global.skew += Transform::PI;
        }
        if (_armature && _armature->getFlipY()) {
            global.y = -global.y;
            global.rotation = -global.rotation;
            global.skew += Transform::PI;
        }
        global.toMatrix(matrix);
        _globalDirty = false;
        return;
    }
    const Matrix& parentMatrix = _parent->globalTransformMatrix;
    const bool flipX = _armature && _armature->getFlipX();
    const bool flipY = _armature && _armature->getFlipY();
    if (_boneData->inheritScale) {
        Transform relative = local;
        if (!_boneData->inheritRotation) {
            relative.rotation -= parentRotationBeforeFlip(flipX, flipY);
        }
        relative.toMatrix(matrix);
        matrix.concat(parentMatrix);
        if (!_boneData->inheritTranslation) {
            // Placed by its own x and y in the armature's space, which a flip leaves where
            // it is: only the parent's turn and scale reach the bone.
            matrix.tx = local.x;
            matrix.ty = local.y;
        }
        global = relative;  // read back from the matrix keeping these scales' signs
        _globalDirty = true;
        return;
    }
    // Without scale inheritance the bone keeps its own scale: only the position (and,
    // when inherited, the parent's rotation) comes from the parent.
    // (Angles in double precision: chains of such bones would gather single-precision error.)
    float x = local.x, y = local.y;
    if (_boneData->inheritTranslation) {
        parentMatrix.transformPoint(local.x, local.y, x, y);
    }
    double rotation = local.rotation;
    double skew = local.skew;
    if (!_boneData->inheritTranslation) {
        // In the armature's space, which a flip mirrors.
        if (flipX) x = -x;
        if (flipY) y = -y;
    }
    if (!_boneData->inheritRotation) {
        // Turned in the armature's space: a flip mirrors the bone's axes.
        if (flipX) {
            rotation = Transform::PI - rotation;
            skew += Transform::PI;
        }
        if (flipY) {
            rotation = -rotation;
            skew += Transform::PI;
        }
    } else {
        const double parentRotation = turnOf(parentMatrix);
        if (parentMatrix.determinant() < 0.0f) {
            // A mirrored parent turns the bone the other way; with reflection inherited
            // the bone is mirrored too (its second axis flips).
            rotation = parentRotation - rotation;
            // The parent's own mirror reaches the bone when reflection is inherited; the
            // mirror of a flip (one axis flipped) always does.
            if (_boneData->inheritReflection || flipX != flipY) {
                skew += Transform::PI;
            }
        } else {
            rotation += parentRotation;
        }
    }
    Transform::composeMatrix(rotation, skew, local.scaleX, local.scaleY, x, y, matrix);
    // Composed rather than read back from the matrix: the bone's own scale keeps its sign
    // (which bones keeping their own rotation under it are turned back by).
    global.x = x;
    global.y = y;
    global.rotation = static_cast<float>(rotation);
    global.skew = static_cast<float>(skew);
    global.scaleX = local.scaleX;
    global.scaleY = local.scaleY;
    _globalDirty = false;
}

float Bone::parentRotationBeforeFlip(bool flipX, bool flipY) const {
    _parent->updateGlobalTransform();
    // A bone that keeps its own rotation keeps it as set up: the turn a flip gives the
    // parent is taken back, so the flip mirrors the bone rather than turning it.
    float rotation = _parent->global.rotation;
    if (flipX) rotation = Transform::PI - rotation;
    if (flipY) rotation = -rotation;
    return rotation;
}

void Bone::update(int cacheFrameIndex) {
    _cachedFrameIndex = cacheFrameIndex;
    _childrenTransformDirty = false;
    if (_parent && _parent->_childrenTransformDirty) {
        _transformDirty = true;
    }
    // A constrained bone starts from its own pose every frame, so a partial weight
    // blends once instead of creeping further at each advance.
    if (!_transformDirty && !_hasConstraint) {
        return;
    }
    _transformDirty = false;
    _childrenTransformDirty = true;
    Transform local;
    composeLocal(local);
    updateGlobalTransformMatrix(local);
}

void Bone::updateByConstraint() {
    global.toMatrix(globalTransformMatrix);
    _globalDirty = false;
    _childrenTransformDirty = true;
}

void Bone::invalidUpdate() {
    _transformDirty = true;
}

bool Bone::contains(const Bone* value) const {
    if (value == this) {
        return false;
    }
    for (const Bone* ancestor = value; ancestor; ancestor = ancestor->_parent) {
        if (ancestor == this) {
            return true;
        }
    }
    return false;
}

void Bone::setVisible(bool value) {
    if (_visible == value) {
        return;
    }
    _visible = value;
    for (Slot* slot : _armature->getSlots()) {
        if (slot->getParent() == this) {
            slot->_visibleDirty = true;
        }
    }
}

const std::string& Bone::getName() const {
    return _boneData->name;
}

void Bone::clearObject() {
    TransformObject::clearObject();
    offsetMode = OffsetMode::Additive;
    animationPose.identity();
    _transformDirty = false;
    _childrenTransformDirty = false;
    _localDirty = true;
    _hasConstraint = false;
    _visible = true;
    _cachedFrameIndex = -1;
    _boneData = nullptr;
    _parent = nullptr;
    _cachedFrameIndices = nullptr;
}

}  // namespace dragonBones
