#include "spine/runtime/PathConstraintData.h"

namespace spine {

PathConstraintData::PathConstraintData(const String& name)
    : ConstraintData(name), _target(nullptr), _positionMode(PositionMode_Fixed), _spacingMode(SpacingMode_Length),
      _rotateMode(RotateMode_Tangent), _offsetRotation(0), _position(0), _spacing(0), _rotateMix(0),
      _translateMix(0) {}

}  // namespace spine
