/*
 * Pulls bones towards a target bone, or adds the target's transform to theirs, with separate mixes
 * for rotation, translation, scale and shear. update picks one of four paths from the data's local
 * and relative flags. The world paths edit a bone's matrix in place and mark its applied values
 * stale. The local paths refresh stale applied values, mix those, and rebuild the world transform
 * from the result. The target's world transform must be current before update runs.
 */
#include "spine/runtime/TransformConstraint.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TransformConstraintData.h"

namespace spine {

namespace {

// Multiplies the rotation in from the left, so both axes turn by the same angle and keep their
// lengths and the angle between them. The four old values are read first because each result needs
// two of them.
void rotateMatrix(Bone& bone, float radians) {
    float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    float cos = MathUtil::cos(radians), sin = MathUtil::sin(radians);
    bone.setA(cos * a - sin * c);
    bone.setB(cos * b - sin * d);
    bone.setC(sin * a + cos * c);
    bone.setD(sin * b + cos * d);
}

}  // namespace

TransformConstraint::TransformConstraint(TransformConstraintData& data, Skeleton& skeleton)
    : _data(data), _target(skeleton.findBone(data.getTarget() ? data.getTarget()->getName() : String())),
      _rotateMix(data.getRotateMix()), _translateMix(data.getTranslateMix()), _scaleMix(data.getScaleMix()),
      _shearMix(data.getShearMix()), _active(false) {
    // Bones are matched by name in this skeleton, and a name that is not found is left out, so the
    // list can be shorter than the data's.
    for (size_t i = 0; i < data.getBones().size(); ++i) {
        Bone* bone = skeleton.findBone(data.getBones()[i]->getName());
        if (bone) _bones.add(bone);
    }
}

int TransformConstraint::getOrder() { return (int)_data.getOrder(); }

void TransformConstraint::update() {
    // The target lookup may have found no bone; the four paths below dereference it unchecked.
    if (!_target) return;
    if (_data.isLocal()) {
        if (_data.isRelative()) {
            applyRelativeLocal();
        } else {
            applyAbsoluteLocal();
        }
    } else if (_data.isRelative()) {
        applyRelativeWorld();
    } else {
        applyAbsoluteWorld();
    }
}

// Moves each bone part of the way from its own world transform to the target's. The steps build on
// each other: scale and shear read the matrix as rotation left it.
void TransformConstraint::applyAbsoluteWorld() {
    Bone& target = *_target;
    float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    // A determinant that is not positive means a mirrored or flat target, where the rotation and
    // shear offsets must turn the other way. The factor also converts them from degrees to
    // radians.
    float degRadReflect = ta * td - tb * tc > 0 ? MathUtil::Deg_Rad : -MathUtil::Deg_Rad;
    float offsetRotation = _data.getOffsetRotation() * degRadReflect;
    float offsetShearY = _data.getOffsetShearY() * degRadReflect;
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = *_bones[i];
        bool modified = false;
        // Rotation and translation test for non-zero, so a negative mix still acts and pushes the
        // bone away from the target.
        if (_rotateMix != 0) {
            // Wrapping makes the bone take the short way round: from 170 to -170 degrees the raw
            // difference is -340, which becomes 20, and a mix of 0.5 turns it by 10.
            float r = MathUtil::wrapPi(MathUtil::atan2(tc, ta) - MathUtil::atan2(bone.getC(), bone.getA()) + offsetRotation);
            rotateMatrix(bone, r * _rotateMix);
            modified = true;
        }
        if (_translateMix != 0) {
            float tx, ty;
            // The offset is given in the target's own space, so it turns and scales with the
            // target.
            target.localToWorld(_data.getOffsetX(), _data.getOffsetY(), tx, ty);
            bone.setWorldX(bone.getWorldX() + (tx - bone.getWorldX()) * _translateMix);
            bone.setWorldY(bone.getWorldY() + (ty - bone.getWorldY()) * _translateMix);
            modified = true;
        }
        if (_scaleMix > 0) {
            float s = MathUtil::sqrt(bone.getA() * bone.getA() + bone.getC() * bone.getC());
            float ts = MathUtil::sqrt(ta * ta + tc * tc);
            // Here s changes from the axis length to the factor that scales it. With length 2,
            // target length 3, no offset and a mix of 0.5 it becomes 2.5 / 2 = 1.25, and the axis
            // ends 2.5 long.
            if (s > 0.00001f) s = (s + (ts - s + _data.getOffsetScaleX()) * _scaleMix) / s;
            bone.setA(bone.getA() * s);
            bone.setC(bone.getC() * s);
            s = MathUtil::sqrt(bone.getB() * bone.getB() + bone.getD() * bone.getD());
            ts = MathUtil::sqrt(tb * tb + td * td);
            if (s > 0.00001f) s = (s + (ts - s + _data.getOffsetScaleY()) * _scaleMix) / s;
            bone.setB(bone.getB() * s);
            bone.setD(bone.getD() * s);
            modified = true;
        }
        if (_shearMix > 0) {
            float b = bone.getB(), d = bone.getD();
            float by = MathUtil::atan2(d, b);
            // Compares the angle between the target's axes with the angle between the bone's. If
            // they are 60 and 90 degrees, r is -30, and without an offset a mix of 0.5 turns the
            // bone's Y axis by -15 degrees.
            float r = MathUtil::wrapPi(MathUtil::atan2(td, tb) - MathUtil::atan2(tc, ta) -
                             (by - MathUtil::atan2(bone.getC(), bone.getA())));
            r = by + (r + offsetShearY) * _shearMix;
            // Keeping the Y axis's length means shear does not undo the scale step above.
            float s = MathUtil::sqrt(b * b + d * d);
            bone.setB(MathUtil::cos(r) * s);
            bone.setD(MathUtil::sin(r) * s);
            modified = true;
        }
        // The matrix no longer matches the applied local values, so a later local constraint must
        // recompute them before reading them.
        if (modified) bone.setAppliedValid(false);
    }
}

// Adds the target's transform on top of the bone's own instead of closing the gap between them, so
// a full mix does not make the two equal.
void TransformConstraint::applyRelativeWorld() {
    Bone& target = *_target;
    float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    float degRadReflect = ta * td - tb * tc > 0 ? MathUtil::Deg_Rad : -MathUtil::Deg_Rad;
    float offsetRotation = _data.getOffsetRotation() * degRadReflect;
    float offsetShearY = _data.getOffsetShearY() * degRadReflect;
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = *_bones[i];
        bool modified = false;
        if (_rotateMix != 0) {
            float r = MathUtil::wrapPi(MathUtil::atan2(tc, ta) + offsetRotation);
            rotateMatrix(bone, r * _rotateMix);
            modified = true;
        }
        if (_translateMix != 0) {
            float tx, ty;
            target.localToWorld(_data.getOffsetX(), _data.getOffsetY(), tx, ty);
            // The whole world position of the offset point is added: a point at x 10 with a mix of
            // 0.5 moves the bone by 5, wherever it was.
            bone.setWorldX(bone.getWorldX() + tx * _translateMix);
            bone.setWorldY(bone.getWorldY() + ty * _translateMix);
            modified = true;
        }
        if (_scaleMix > 0) {
            // A target scale of 1 changes nothing, hence the subtraction. At 1.5 with no offset
            // and a mix of 0.5, the factor is 1.25.
            float s = (MathUtil::sqrt(ta * ta + tc * tc) - 1 + _data.getOffsetScaleX()) * _scaleMix + 1;
            bone.setA(bone.getA() * s);
            bone.setC(bone.getC() * s);
            s = (MathUtil::sqrt(tb * tb + td * td) - 1 + _data.getOffsetScaleY()) * _scaleMix + 1;
            bone.setB(bone.getB() * s);
            bone.setD(bone.getD() * s);
            modified = true;
        }
        if (_shearMix > 0) {
            float r = MathUtil::wrapPi(MathUtil::atan2(td, tb) - MathUtil::atan2(tc, ta));
            float b = bone.getB(), d = bone.getD();
            // Unsheared axes of an unmirrored target lie a quarter turn apart, so that much is
            // taken off and only the shear remains: axes 80 degrees apart give -10 degrees before
            // offset and mix.
            r = MathUtil::atan2(d, b) + (r - MathUtil::Pi / 2 + offsetShearY) * _shearMix;
            float s = MathUtil::sqrt(b * b + d * d);
            bone.setB(MathUtil::cos(r) * s);
            bone.setD(MathUtil::sin(r) * s);
            modified = true;
        }
        if (modified) bone.setAppliedValid(false);
    }
}

// Mixes in each bone's parent space using degrees, so target and bone values are compared as they
// stand even when their parents differ.
void TransformConstraint::applyAbsoluteLocal() {
    Bone& target = *_target;
    if (!target.isAppliedValid()) target.updateAppliedTransform();
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = *_bones[i];
        // An earlier world-space constraint may have changed the matrix alone; its effect would be
        // lost if the old applied values were used.
        if (!bone.isAppliedValid()) bone.updateAppliedTransform();
        float rotation = bone.getAppliedRotation();
        if (_rotateMix != 0) {
            float r = MathUtil::wrapDegrees(target.getAppliedRotation() - rotation + _data.getOffsetRotation());
            rotation += r * _rotateMix;
        }
        float x = bone.getAX(), y = bone.getAY();
        if (_translateMix != 0) {
            x += (target.getAX() - x + _data.getOffsetX()) * _translateMix;
            y += (target.getAY() - y + _data.getOffsetY()) * _translateMix;
        }
        float scaleX = bone.getAScaleX(), scaleY = bone.getAScaleY();
        // Scales mix relative to the bone's own (divided by it), as 3.8 content expects. A
        // scale or shear mix below nothing (a curve overshooting its keys) gives none, as in
        // the world modes.
        if (_scaleMix > 0) {
            if (scaleX > 0.00001f) scaleX = (scaleX + (target.getAScaleX() - scaleX + _data.getOffsetScaleX()) * _scaleMix) / scaleX;
            if (scaleY > 0.00001f) scaleY = (scaleY + (target.getAScaleY() - scaleY + _data.getOffsetScaleY()) * _scaleMix) / scaleY;
        }
        float shearY = bone.getAShearY();
        if (_shearMix > 0) {
            float r = MathUtil::wrapDegrees(target.getAShearY() - shearY + _data.getOffsetShearY());
            shearY += r * _shearMix;
        }
        // Runs for every bone in the list, even with all mixes at zero. Shear X passes through
        // unchanged because no mix covers it.
        bone.updateWorldTransform(x, y, rotation, scaleX, scaleY, bone.getAShearX(), shearY);
    }
}

// Adds the target's applied values, plus the offsets, to the bone's own; scale is multiplied
// instead.
void TransformConstraint::applyRelativeLocal() {
    Bone& target = *_target;
    if (!target.isAppliedValid()) target.updateAppliedTransform();
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& bone = *_bones[i];
        if (!bone.isAppliedValid()) bone.updateAppliedTransform();
        float rotation = bone.getAppliedRotation();
        // Nothing is wrapped here: a target rotation of 350 with no offset and a mix of 0.5 adds
        // 175 degrees, not -5.
        if (_rotateMix != 0) rotation += (target.getAppliedRotation() + _data.getOffsetRotation()) * _rotateMix;
        float x = bone.getAX(), y = bone.getAY();
        if (_translateMix != 0) {
            x += (target.getAX() + _data.getOffsetX()) * _translateMix;
            y += (target.getAY() + _data.getOffsetY()) * _translateMix;
        }
        float scaleX = bone.getAScaleX(), scaleY = bone.getAScaleY();
        // Like the absolute mix, a scale that is nothing or mirrored on an axis is kept as it is.
        if (_scaleMix > 0) {
            // With a bone scale of 2, a target scale of 1.5, no offset and a mix of 0.5, the
            // factor is 1.25 and the result 2.5.
            if (scaleX > 0.00001f) scaleX *= ((target.getAScaleX() - 1 + _data.getOffsetScaleX()) * _scaleMix) + 1;
            if (scaleY > 0.00001f) scaleY *= ((target.getAScaleY() - 1 + _data.getOffsetScaleY()) * _scaleMix) + 1;
        }
        float shearY = bone.getAShearY();
        if (_shearMix > 0) shearY += (target.getAShearY() + _data.getOffsetShearY()) * _shearMix;
        bone.updateWorldTransform(x, y, rotation, scaleX, scaleY, bone.getAShearX(), shearY);
    }
}

}  // namespace spine
