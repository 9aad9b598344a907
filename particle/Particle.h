#pragma once

#include "foundation/math/Color4F.h"
#include "foundation/math/Vec3.h"

namespace kite {

// One live particle; every rate is a change per second. Colours are in 0..255.
struct Particle {
    Vec3 position;
    Vec3 origin;
    Color4F color{0.0f, 0.0f, 0.0f, 1.0f};
    Color4F colorRate{0.0f, 0.0f, 0.0f, 1.0f};
    float size = 0.0f;
    float sizeRate = 0.0f;
    float rotation = 0.0f;
    float rotationRate = 0.0f;
    float lifeLeft = 0.0f;
    // Gravity mode.
    Vec3 velocity;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    // Radius mode; angles in radians.
    float orbitAngle = 0.0f;
    float orbitSpeed = 0.0f;
    float orbitRadius = 0.0f;
    float orbitRadiusRate = 0.0f;
};

}  // namespace kite
