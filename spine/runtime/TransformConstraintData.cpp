/*
 * Starts a transform constraint's set-up data out neutral: no target, zero mixes and offsets, and
 * both flags off, meaning absolute and world space.
 */
#include "spine/runtime/TransformConstraintData.h"

namespace spine {

TransformConstraintData::TransformConstraintData(const String& name)
    : ConstraintData(name), _target(nullptr), _rotateMix(0), _translateMix(0), _scaleMix(0), _shearMix(0),
      _offsetRotation(0), _offsetX(0), _offsetY(0), _offsetScaleX(0), _offsetScaleY(0), _offsetShearY(0),
      _relative(false), _local(false) {}

}  // namespace spine
