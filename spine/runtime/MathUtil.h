#pragma once

#include <cmath>

namespace spine {

class MathUtil {
public:
    static constexpr float Pi = 3.1415926535897932385f;
    static constexpr float Pi_2 = Pi * 2;
    static constexpr float Deg_Rad = Pi / 180;
    static constexpr float Rad_Deg = 180 / Pi;

    template <typename T>
    static T min(T a, T b) { return a < b ? a : b; }
    template <typename T>
    static T max(T a, T b) { return a > b ? a : b; }
    template <typename T>
    static T clamp(T value, T lo, T hi) { return value < lo ? lo : (value > hi ? hi : value); }

    static float abs(float v) { return std::fabs(v); }
    static float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
    static float sqrt(float v) { return std::sqrt(v); }
    static float sin(float r) { return std::sin(r); }
    static float cos(float r) { return std::cos(r); }
    static float sinDeg(float d) { return std::sin(d * Deg_Rad); }
    static float cosDeg(float d) { return std::cos(d * Deg_Rad); }
    static float atan2(float y, float x) { return std::atan2(y, x); }
    static float acos(float v) { return std::acos(v); }
    static float fmod(float a, float b) { return std::fmod(a, b); }
    static bool isNan(float v) { return std::isnan(v); }
    // Wraps an angle in degrees into [-180, 180); angles already there (the common case) are
    // returned as they are, which the general formula would also give.
    static float wrapDegrees(float degrees) {
        if (degrees >= -180 && degrees < 180) return degrees;
        return degrees - (16384 - (int)(16384.499999999996 - degrees / 360)) * 360;
    }
    // Wraps an angle in radians that is at most one turn out back into [-pi, pi].
    static float wrapPi(float radians) {
        if (radians > Pi) return radians - Pi_2;
        if (radians < -Pi) return radians + Pi_2;
        return radians;
    }
    static float random();
    static float randomTriangular(float lo, float hi);
    static float randomTriangular(float lo, float hi, float mode);
    static float pow(float a, float b) { return std::pow(a, b); }
};

}  // namespace spine
