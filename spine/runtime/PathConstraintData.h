#pragma once

#include "spine/runtime/ConstraintData.h"
#include "spine/runtime/PositionMode.h"
#include "spine/runtime/RotateMode.h"
#include "spine/runtime/SpacingMode.h"
#include "spine/runtime/Vector.h"

namespace spine {

class BoneData;
class SlotData;

class PathConstraintData : public ConstraintData {
public:
    explicit PathConstraintData(const String& name);

    Vector<BoneData*>& getBones() { return _bones; }
    SlotData* getTarget() const { return _target; }
    void setTarget(SlotData* value) { _target = value; }
    PositionMode getPositionMode() const { return _positionMode; }
    void setPositionMode(PositionMode value) { _positionMode = value; }
    SpacingMode getSpacingMode() const { return _spacingMode; }
    void setSpacingMode(SpacingMode value) { _spacingMode = value; }
    RotateMode getRotateMode() const { return _rotateMode; }
    void setRotateMode(RotateMode value) { _rotateMode = value; }
    float getOffsetRotation() const { return _offsetRotation; }
    void setOffsetRotation(float value) { _offsetRotation = value; }
    float getPosition() const { return _position; }
    void setPosition(float value) { _position = value; }
    float getSpacing() const { return _spacing; }
    void setSpacing(float value) { _spacing = value; }
    float getRotateMix() const { return _rotateMix; }
    void setRotateMix(float value) { _rotateMix = value; }
    float getTranslateMix() const { return _translateMix; }
    void setTranslateMix(float value) { _translateMix = value; }

private:
    Vector<BoneData*> _bones;
    SlotData* _target;
    PositionMode _positionMode;
    SpacingMode _spacingMode;
    RotateMode _rotateMode;
    float _offsetRotation, _position, _spacing, _rotateMix, _translateMix;
};

}  // namespace spine
