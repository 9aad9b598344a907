#include "spine/runtime/PowOutInterpolation.h"

#include "spine/runtime/MathUtil.h"

namespace spine {

PowOutInterpolation::PowOutInterpolation(int power) : _power(power) {}

float PowOutInterpolation::apply(float a) {
    return MathUtil::pow(a - 1, (float)_power) * (_power % 2 == 0 ? -1 : 1) + 1;
}

}  // namespace spine
