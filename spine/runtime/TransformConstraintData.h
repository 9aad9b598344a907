/*
 * Stores the set-up description of a transform constraint: bones, target, mixes, offsets and the
 * two mode flags. It is plain storage, and no setter checks its value. TransformConstraintTimeline
 * reads the four mixes as the values to return to before its first key and to blend from under
 * MixBlend_Setup, so changing one here also shifts animated results.
 */
#pragma once

#include "spine/runtime/ConstraintData.h"
#include "spine/runtime/Vector.h"

namespace spine {

class BoneData;

class TransformConstraintData : public ConstraintData {
public:
    explicit TransformConstraintData(const String& name);

    Vector<BoneData*>& getBones() { return _bones; }
    // Null until setTarget is called, because the constructor names no target.
    BoneData* getTarget() const { return _target; }
    void setTarget(BoneData* value) { _target = value; }
    float getRotateMix() const { return _rotateMix; }
    void setRotateMix(float value) { _rotateMix = value; }
    float getTranslateMix() const { return _translateMix; }
    void setTranslateMix(float value) { _translateMix = value; }
    float getScaleMix() const { return _scaleMix; }
    void setScaleMix(float value) { _scaleMix = value; }
    float getShearMix() const { return _shearMix; }
    void setShearMix(float value) { _shearMix = value; }
    float getOffsetRotation() const { return _offsetRotation; }
    void setOffsetRotation(float value) { _offsetRotation = value; }
    float getOffsetX() const { return _offsetX; }
    void setOffsetX(float value) { _offsetX = value; }
    float getOffsetY() const { return _offsetY; }
    void setOffsetY(float value) { _offsetY = value; }
    float getOffsetScaleX() const { return _offsetScaleX; }
    void setOffsetScaleX(float value) { _offsetScaleX = value; }
    float getOffsetScaleY() const { return _offsetScaleY; }
    void setOffsetScaleY(float value) { _offsetScaleY = value; }
    float getOffsetShearY() const { return _offsetShearY; }
    void setOffsetShearY(float value) { _offsetShearY = value; }
    bool isRelative() const { return _relative; }
    void setRelative(bool value) { _relative = value; }
    bool isLocal() const { return _local; }
    void setLocal(bool value) { _local = value; }

private:
    Vector<BoneData*> _bones;
    BoneData* _target;
    float _rotateMix, _translateMix, _scaleMix, _shearMix;
    float _offsetRotation, _offsetX, _offsetY, _offsetScaleX, _offsetScaleY, _offsetShearY;
    // The flags are independent, which gives four combinations: absolute or relative, each in
    // world or local space. TransformConstraint declares one private apply method for each of
    // them.
    bool _relative, _local;
};

}  // namespace spine
