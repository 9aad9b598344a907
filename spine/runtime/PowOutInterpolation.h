#pragma once

#include "spine/runtime/Interpolation.h"

namespace spine {

// Eases out with the given power.
class PowOutInterpolation : public Interpolation {
public:
    explicit PowOutInterpolation(int power);
    float apply(float a) override;

private:
    int _power;
};

}  // namespace spine
