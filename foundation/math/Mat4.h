#pragma once

#include <cstring>

namespace kite {

class Quaternion;
class Vec3;

// A 4x4 float matrix, column-major: element (row r, column c) is m[c * 4 + r], so the
// translation sits in m[12], m[13], m[14].
class Mat4 {
public:
    static const Mat4 IDENTITY;
    static const Mat4 ZERO;

    float m[16];

    // The identity. Built from its elements, not IDENTITY, which may not be initialised yet
    // when other static objects are built. Construction and copies are inline: matrices are
    // made and copied per node and bone, and a call for 64 bytes costs more than the copy.
    Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    explicit Mat4(const float* elements);
    Mat4(const Mat4& other) { std::memcpy(m, other.m, sizeof(m)); }
    Mat4& operator=(const Mat4& other) {
        if (this != &other) std::memcpy(m, other.m, sizeof(m));
        return *this;
    }

    void set(const Mat4& other) { *this = other; }
    // Any 16 floats, which may overlap these.
    void set(const float* elements);
    void setIdentity() { set(IDENTITY); }
    void setZero() { set(ZERO); }

    // Leaves dst unchanged for a field of view whose half angle is a multiple of 90 degrees.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar, Mat4* dst);
    static void createScale(float sx, float sy, float sz, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);

    // this = this x m.
    void multiply(const Mat4& m);
    // dst = m1 x m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    void multiply(float scalar);

    // Each is this = this x the named transform.
    void rotate(const Quaternion& q);
    void scale(float sx, float sy, float sz);
    void translate(float tx, float ty, float tz);
    void translate(const Vec3& t);

    void transpose();
    // False, leaving the matrix unchanged, when the determinant is (near) zero.
    bool inverse();
    Mat4 getInversed() const;
    float determinant() const;

    // Any output may be null. False when a scale is (near) zero and rotation was asked.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    void getTranslation(Vec3* translation) const;

    // dst = first three components of this x (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // A direction (w = 0), in place.
    void transformVector(Vec3* vector) const;

    Mat4 operator*(const Mat4& other) const;
    bool operator==(const Mat4& other) const;
    bool operator!=(const Mat4& other) const { return !(*this == other); }
};

}  // namespace kite
