/*
 * Starts an IK constraint's setup values at full mix, with no softness, stretch or compress.
 */
#include "spine/runtime/IkConstraintData.h"

namespace spine {

IkConstraintData::IkConstraintData(const String& name)
    : ConstraintData(name), _target(nullptr), _bendDirection(1), _compress(false), _stretch(false), _uniform(false),
      _mix(1), _softness(0) {}

}  // namespace spine
