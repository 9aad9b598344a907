/*
 * Vector operations that need a square root, a matrix or a quaternion.
 */
#include "foundation/math/Vec3.h"

#include <cmath>

#include "foundation/math/Mat4.h"
#include "foundation/math/MathUtil.h"
#include "foundation/math/Quaternion.h"

namespace kite {

float Vec3::length() const { return std::sqrt(lengthSquared()); }

void Vec3::multiply(const Vec3& v) {
    x *= v.x;
    y *= v.y;
    z *= v.z;
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) { *dst = a - b; }

void Vec3::normalize() {
    float squared = lengthSquared();
    if (squared == 1.0f) return;
    float len = std::sqrt(squared);
    // A zero vector would otherwise be scaled by infinity and become NaN.
    if (len < MATH_TOLERANCE) return;
    *this *= 1.0f / len;
}

void Vec3::transformMat4(const Vec3& v, const Mat4& m, Vec3* dst) {
    const float* e = m.m;
    // The matrix's bottom row, which transformVec4 leaves out; when it is 0 0 0 1, w is 1 and the
    // division changes nothing.
    float w = e[3] * v.x + e[7] * v.y + e[11] * v.z + e[15];
    if (w == 0.0f) w = 1.0f;
    float point[3];
    MathUtil::transformVec4(e, v.x, v.y, v.z, 1.0f, point);
    dst->set(point[0] / w, point[1] / w, point[2] / w);
}

// With q = (0, 0, 0.7071, 0.7071), a quarter turn about z, (1, 0, 0) gives t = (0, 1.4142, 0) and
// ends as (0, 1, 0).
void Vec3::transformQuat(const Quaternion& q) {
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    float tx = 2.0f * (q.y * z - q.z * y);
    float ty = 2.0f * (q.z * x - q.x * z);
    float tz = 2.0f * (q.x * y - q.y * x);
    float rx = x + q.w * tx + (q.y * tz - q.z * ty);
    float ry = y + q.w * ty + (q.z * tx - q.x * tz);
    float rz = z + q.w * tz + (q.x * ty - q.y * tx);
    set(rx, ry, rz);
}

}  // namespace kite
