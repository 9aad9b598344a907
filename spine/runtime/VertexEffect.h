#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

class Color;
class Skeleton;

// Changes vertices (and their colours) of every drawn attachment between begin and end.
class VertexEffect : public SpineObject {
public:
    VertexEffect();
    ~VertexEffect() override;

    virtual void begin(Skeleton& skeleton) = 0;
    virtual void transform(float& x, float& y, float& u, float& v, Color& light, Color& dark) = 0;
    virtual void end() = 0;
};

}  // namespace spine
