#pragma once

namespace kite {

// One motion reading for script: accelerations in m/s², rotation rates in degrees per
// second about the x, y and z axes.
struct MotionValue {
    float accelerationX = 0.0f;
    float accelerationY = 0.0f;
    float accelerationZ = 0.0f;
    float accelerationIncludingGravityX = 0.0f;
    float accelerationIncludingGravityY = 0.0f;
    float accelerationIncludingGravityZ = 0.0f;
    float rotationRateAlpha = 0.0f;
    float rotationRateBeta = 0.0f;
    float rotationRateGamma = 0.0f;
};

}  // namespace kite
