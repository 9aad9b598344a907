#pragma once

namespace kite {

class Mat4;
class Quaternion;

// A 3D float vector: positions, directions, scales and Euler angles.
class Vec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }
    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    float length() const;
    float lengthSquared() const { return dot(*this, *this); }
    // Component-wise product, in place.
    void multiply(const Vec3& v);
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);
    // Unit length in place; a vector already of unit length or of (near) zero length stays.
    void normalize();
    // dst = (M x (v, 1)).xyz divided by its w; a w of 0 is taken as 1.
    static void transformMat4(const Vec3& v, const Mat4& m, Vec3* dst);
    // Rotates this vector by the unit quaternion q.
    void transformQuat(const Quaternion& q);

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    Vec3& operator+=(const Vec3& v) { return *this = *this + v; }
    Vec3& operator-=(const Vec3& v) { return *this = *this - v; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }
};

}  // namespace kite
