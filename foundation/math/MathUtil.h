#pragma once

namespace kite {

// Below this a length or determinant counts as zero.
constexpr float MATH_TOLERANCE = 2e-37f;
constexpr float MATH_EPSILON = 1e-6f;
constexpr float MATH_PI = 3.14159265358979323846f;
constexpr float MATH_RAD_TO_DEG = 57.29578f;
constexpr float MATH_DEG_TO_RAD = MATH_PI / 180.0f;

// The raw 4x4 routines every matrix operation shares (column-major float[16]).
class MathUtil {
public:
    // dst = m1 x m2; dst may alias either operand.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // dst = first three components of m x (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
};

inline float lerp(float a, float b, float t) { return b * t + (1.0f - t) * a; }

}  // namespace kite
