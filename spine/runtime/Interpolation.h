#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

// Maps a linear progress 0..1 onto an eased one.
class Interpolation : public SpineObject {
public:
    Interpolation();
    ~Interpolation() override;

    virtual float apply(float a) = 0;
    float interpolate(float start, float end, float a) { return start + (end - start) * apply(a); }
};

}  // namespace spine
