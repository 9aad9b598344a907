#include "spine/runtime/PowInterpolation.h"

#include "spine/runtime/MathUtil.h"

namespace spine {

PowInterpolation::PowInterpolation(int power) : _power(power) {}

float PowInterpolation::apply(float a) {
    if (a <= 0.5f) return MathUtil::pow(a * 2, (float)_power) / 2;
    return MathUtil::pow((a - 1) * 2, (float)_power) / (_power % 2 == 0 ? -2 : 2) + 1;
}

}  // namespace spine
