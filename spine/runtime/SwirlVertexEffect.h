#pragma once

#include "spine/runtime/VertexEffect.h"

namespace spine {

class Interpolation;

// Turns vertices around a centre, most at the centre and not at all beyond the radius.
class SwirlVertexEffect : public VertexEffect {
public:
    SwirlVertexEffect(float radius, Interpolation& interpolation);

    void begin(Skeleton& skeleton) override;
    void transform(float& x, float& y, float& u, float& v, Color& light, Color& dark) override;
    void end() override;

    void setCenterX(float value) { _centerX = value; }
    float getCenterX() const { return _centerX; }
    void setCenterY(float value) { _centerY = value; }
    float getCenterY() const { return _centerY; }
    void setRadius(float value) { _radius = value; }
    float getRadius() const { return _radius; }
    // The angle is given in degrees and kept in radians.
    void setAngle(float degrees);
    float getAngle() const { return _angle; }
    void setWorldX(float value) { _worldX = value; }
    float getWorldX() const { return _worldX; }
    void setWorldY(float value) { _worldY = value; }
    float getWorldY() const { return _worldY; }

private:
    float _centerX, _centerY, _radius, _angle, _worldX, _worldY;
    Interpolation& _interpolation;
};

}  // namespace spine
