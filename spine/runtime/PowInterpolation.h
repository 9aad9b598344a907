#pragma once

#include "spine/runtime/Interpolation.h"

namespace spine {

// Eases in and out with the given power.
class PowInterpolation : public Interpolation {
public:
    explicit PowInterpolation(int power);
    float apply(float a) override;

private:
    int _power;
};

}  // namespace spine
