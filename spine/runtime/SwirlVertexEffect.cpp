/*
 * Rotates vertices around a centre placed relative to the skeleton's position. begin fixes that
 * centre in world space, so it must run before transform, and a world position set by hand lasts
 * until the next begin.
 */
#include "spine/runtime/SwirlVertexEffect.h"

#include "spine/runtime/Interpolation.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Skeleton.h"

namespace spine {

SwirlVertexEffect::SwirlVertexEffect(float radius, Interpolation& interpolation)
    : _centerX(0), _centerY(0), _radius(radius), _angle(0), _worldX(0), _worldY(0), _interpolation(interpolation) {}

void SwirlVertexEffect::setAngle(float degrees) { _angle = degrees * MathUtil::Deg_Rad; }

void SwirlVertexEffect::begin(Skeleton& skeleton) {
    _worldX = skeleton.getX() + _centerX;
    _worldY = skeleton.getY() + _centerY;
}

void SwirlVertexEffect::transform(float& x, float& y, float&, float&, Color&, Color&) {
    float px = x - _worldX, py = y - _worldY;
    float dist = MathUtil::sqrt(px * px + py * py);
    // Also keeps a radius of zero from reaching the division below.
    if (dist >= _radius) return;
    // The fraction is 1 at the centre and falls to 0 at the radius: at distance 25 of 100 it is
    // 0.75.
    float theta = _interpolation.interpolate(0, _angle, (_radius - dist) / _radius);
    float cos = MathUtil::cos(theta), sin = MathUtil::sin(theta);
    x = cos * px - sin * py + _worldX;
    y = sin * px + cos * py + _worldY;
}

void SwirlVertexEffect::end() {}

}  // namespace spine
