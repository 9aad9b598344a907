/*
 * Combines rotation quaternions and turns one into Euler angles in degrees. The conversion never
 * divides by the length, so it expects a unit quaternion.
 */
#include "foundation/math/Quaternion.h"

#include <cmath>

#include "foundation/math/MathUtil.h"
#include "foundation/math/Vec3.h"

namespace kite {

namespace {
// Compared with half the sine of the z angle, which reaches 0.5 at 90 degrees, where x and y turn
// about the same axis.
constexpr float kPoleThreshold = 0.499999f;

// The other angle with the same sine: 180 - a, folded toward the sign of a.
float alternativeOf(float degrees) {
    // The epsilon counts 0 as positive: 0 gives 180, 30 gives 150 and -30 gives -150.
    if (degrees + MATH_EPSILON > 0.0f) return 180.0f - degrees;
    if (degrees + MATH_EPSILON < 0.0f) return -180.0f - degrees;
    return -degrees;
}

float halfTurnAway(float degrees) {
    if (degrees + MATH_EPSILON > 0.0f) return degrees - 180.0f;
    if (degrees + MATH_EPSILON < 0.0f) return degrees + 180.0f;
    return degrees;
}
}  // namespace

void Quaternion::multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst) {
    float rw = q1.w * q2.w - q1.x * q2.x - q1.y * q2.y - q1.z * q2.z;
    float rx = q1.w * q2.x + q1.x * q2.w + q1.y * q2.z - q1.z * q2.y;
    float ry = q1.w * q2.y - q1.x * q2.z + q1.y * q2.w + q1.z * q2.x;
    float rz = q1.w * q2.z + q1.x * q2.y - q1.y * q2.x + q1.z * q2.w;
    // Stored only after all four sums, which still read q1 and q2 when dst is one of them.
    dst->set(rx, ry, rz, rw);
}

void Quaternion::toEuler(const Quaternion& q, Vec3* out, bool alternative) {
    float d = q.x * q.y + q.z * q.w;
    // At a pole the whole turn goes to y, x is 0 and `alternative` has no effect.
    if (d > kPoleThreshold) {
        out->set(0.0f, 2.0f * std::atan2(q.x, q.w) * MATH_RAD_TO_DEG, 90.0f);
        return;
    }
    if (d < -kPoleThreshold) {
        out->set(0.0f, -2.0f * std::atan2(q.x, q.w) * MATH_RAD_TO_DEG, -90.0f);
        return;
    }
    float ex = std::atan2(2.0f * q.x * q.w - 2.0f * q.y * q.z, 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z);
    float ey = std::atan2(2.0f * q.y * q.w - 2.0f * q.x * q.z, 1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z);
    // The pole checks keep 2d inside asin's domain.
    float ez = std::asin(2.0f * d);
    out->set(ex * MATH_RAD_TO_DEG, ey * MATH_RAD_TO_DEG, ez * MATH_RAD_TO_DEG);
    if (alternative) out->set(halfTurnAway(out->x), halfTurnAway(out->y), alternativeOf(out->z));
}

}  // namespace kite
