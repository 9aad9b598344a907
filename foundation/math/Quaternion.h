#pragma once

namespace kite {

class Vec3;

// A rotation quaternion; w is the scalar part.
class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    // dst = q1 q2 (Hamilton product); dst may alias either operand.
    static void multiply(const Quaternion& q1, const Quaternion& q2, Quaternion* dst);
    // Euler angles in degrees; `alternative` picks the other of the two solutions.
    static void toEuler(const Quaternion& q, Vec3* out, bool alternative = false);
};

}  // namespace kite
