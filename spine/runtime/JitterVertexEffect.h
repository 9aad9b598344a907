#pragma once

#include "spine/runtime/VertexEffect.h"

namespace spine {

// Moves each vertex by a random amount within the jitter on each axis.
class JitterVertexEffect : public VertexEffect {
public:
    JitterVertexEffect(float jitterX, float jitterY);

    void begin(Skeleton& skeleton) override;
    void transform(float& x, float& y, float& u, float& v, Color& light, Color& dark) override;
    void end() override;

    void setJitterX(float value) { _jitterX = value; }
    float getJitterX() const { return _jitterX; }
    void setJitterY(float value) { _jitterY = value; }
    float getJitterY() const { return _jitterY; }

private:
    float _jitterX;
    float _jitterY;
};

}  // namespace spine
