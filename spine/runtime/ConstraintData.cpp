/*
 * Sets a constraint's defaults: order 0 and no skin required.
 */
#include "spine/runtime/ConstraintData.h"

namespace spine {

ConstraintData::ConstraintData(const String& name) : _name(name), _order(0), _skinRequired(false) {}

ConstraintData::~ConstraintData() = default;

}  // namespace spine
