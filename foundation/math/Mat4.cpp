/*
 * Builds, combines, inverts and takes apart 4x4 matrices. The create functions fill a destination
 * matrix, and the rotate, scale and translate members build such a matrix and multiply it on the
 * right, so the transform added last acts first on a vector. Products, transposes and vector
 * transforms go to MathUtil, often with the same array as input and output. The determinant and
 * the inverse share one set of minors, and decomposition uses the determinant's sign to notice
 * mirroring.
 */
#include "foundation/math/Mat4.h"

#include <cmath>
#include <cstring>

#include "foundation/math/MathUtil.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vec3.h"

namespace kite {

namespace {
// Constant arrays like these are ready before any constructor runs, so the static matrices below
// can be built from them.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kZero[16] = {};

// The 2x2 minors of the upper and lower halves, shared by the determinant and inverse.
struct Minors {
    // The a values come from m[0] to m[7], the first two columns, and the b values from m[8] to
    // m[15], the last two.
    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;

    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]),
          a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]),
          a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]),
          b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]),
          b5(m[10] * m[15] - m[11] * m[14]) {}

    // Each a minor is multiplied by the b minor of the two remaining rows, with its sign. For the
    // identity only a0 and b5 are nonzero, both 1, so the result is 1.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};
}  // namespace

const Mat4 Mat4::IDENTITY(kIdentity);
const Mat4 Mat4::ZERO(kZero);

Mat4::Mat4(const float* elements) { set(elements); }

// memmove, unlike memcpy, allows the source to overlap this matrix.
void Mat4::set(const float* elements) { memmove(m, elements, sizeof(m)); }

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst) {
    float theta = fieldOfView * MATH_DEG_TO_RAD * 0.5f;
    if (std::fabs(std::fmod(theta, MATH_PI / 2.0f)) < MATH_EPSILON) return;
    // The tangent must be neither zero nor unbounded, hence the check above. A field of view of 90
    // degrees gives a half angle of 45 and f = 1.
    float f = 1.0f / std::tan(theta);
    float depth = zFar - zNear;
    dst->setZero();
    dst->m[0] = f / aspectRatio;
    dst->m[5] = f;
    // With m[14] this sends z = -zNear to -1 and z = -zFar to 1 after the division by w.
    dst->m[10] = -(zFar + zNear) / depth;
    // Puts -z into w; m[15] stays zero from setZero.
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear / depth;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                       Mat4* dst) {
    // Maps the box to -1 to 1 on each axis. With left 0 and right 800, m[0] is 0.0025 and m[12] is
    // -1, so x = 0 lands on -1 and x = 800 on 1.
    dst->setZero();
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createScale(float sx, float sy, float sz, Mat4* dst) {
    dst->setIdentity();
    dst->m[0] = sx;
    dst->m[5] = sy;
    dst->m[10] = sz;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst) {
    dst->setIdentity();
    dst->m[12] = translation.x;
    dst->m[13] = translation.y;
    dst->m[14] = translation.z;
}

// Expects a unit quaternion, as nothing here normalises it. A quarter turn about z has z = w =
// 0.7071, giving e[0] = 0 and e[1] = 1, so the x axis turns onto the y axis.
void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    float* e = dst->m;
    e[0] = 1.0f - q.y * y2 - q.z * z2;
    e[1] = q.x * y2 + q.w * z2;
    e[2] = q.x * z2 - q.w * y2;
    e[3] = 0.0f;
    e[4] = q.x * y2 - q.w * z2;
    e[5] = 1.0f - q.x * x2 - q.z * z2;
    e[6] = q.y * z2 + q.w * x2;
    e[7] = 0.0f;
    e[8] = q.x * z2 + q.w * y2;
    e[9] = q.y * z2 - q.w * x2;
    e[10] = 1.0f - q.x * x2 - q.y * y2;
    e[11] = 0.0f;
    e[12] = e[13] = e[14] = 0.0f;
    e[15] = 1.0f;
}

// The result overwrites the left operand, so multiplyMatrix has to cope with an output that is
// also an input.
void Mat4::multiply(const Mat4& other) { MathUtil::multiplyMatrix(m, other.m, m); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }

void Mat4::multiply(float scalar) { MathUtil::multiplyMatrix(m, scalar, m); }

void Mat4::rotate(const Quaternion& q) {
    Mat4 rotation;
    createRotation(q, &rotation);
    multiply(rotation);
}

void Mat4::scale(float sx, float sy, float sz) {
    Mat4 scaling;
    createScale(sx, sy, sz, &scaling);
    multiply(scaling);
}

void Mat4::translate(float tx, float ty, float tz) { translate(Vec3(tx, ty, tz)); }

void Mat4::translate(const Vec3& t) {
    Mat4 translation;
    createTranslation(t, &translation);
    multiply(translation);
}

void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

float Mat4::determinant() const { return Minors(m).determinant(); }

bool Mat4::inverse() {
    Minors n(m);
    float det = n.determinant();
    // The limit applies to the determinant itself, which shrinks with the cube of a uniform scale:
    // 0.01 on three axes gives 0.000001.
    if (std::fabs(det) <= MATH_TOLERANCE) return false;
    // Built in a separate array because every entry needs the original elements; m is overwritten
    // only by the final scaling with 1 / det.
    float adjugate[16] = {
        m[5] * n.b5 - m[6] * n.b4 + m[7] * n.b3,   -m[1] * n.b5 + m[2] * n.b4 - m[3] * n.b3,
        m[13] * n.a5 - m[14] * n.a4 + m[15] * n.a3, -m[9] * n.a5 + m[10] * n.a4 - m[11] * n.a3,
        -m[4] * n.b5 + m[6] * n.b2 - m[7] * n.b1,  m[0] * n.b5 - m[2] * n.b2 + m[3] * n.b1,
        -m[12] * n.a5 + m[14] * n.a2 - m[15] * n.a1, m[8] * n.a5 - m[10] * n.a2 + m[11] * n.a1,
        m[4] * n.b4 - m[5] * n.b2 + m[7] * n.b0,   -m[0] * n.b4 + m[1] * n.b2 - m[3] * n.b0,
        m[12] * n.a4 - m[13] * n.a2 + m[15] * n.a0, -m[8] * n.a4 + m[9] * n.a2 - m[11] * n.a0,
        -m[4] * n.b3 + m[5] * n.b1 - m[6] * n.b0,  m[0] * n.b3 - m[1] * n.b1 + m[2] * n.b0,
        -m[12] * n.a3 + m[13] * n.a1 - m[14] * n.a0, m[8] * n.a3 - m[9] * n.a1 + m[10] * n.a0,
    };
    MathUtil::multiplyMatrix(adjugate, 1.0f / det, m);
    return true;
}

// A matrix that cannot be inverted comes back as an unchanged copy, since the result of inverse is
// not passed on.
Mat4 Mat4::getInversed() const {
    Mat4 inverted(*this);
    inverted.inverse();
    return inverted;
}

// Reads translation from the last column, scale from the lengths of the first three, and rotation
// from those columns once normalised. Translation and scale are already written when the rotation
// step returns false.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation != nullptr) translation->set(m[12], m[13], m[14]);
    if (scale == nullptr && rotation == nullptr) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    float scaleX = xaxis.length();
    float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirrored matrix is reported as a negative z scale.
    if (determinant() < 0.0f) scaleZ = -scaleZ;
    if (scale != nullptr) scale->set(scaleX, scaleY, scaleZ);
    if (rotation == nullptr) return true;

    // Guards the divisions below; scaleZ may be negative, so its magnitude is tested.
    if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE) return false;
    xaxis *= 1.0f / scaleX;
    yaxis *= 1.0f / scaleY;
    zaxis *= 1.0f / scaleZ;

    float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > MATH_EPSILON) {
        // For a rotation the sum is 4w², so s is 1 / (4w) and 0.25 / s gives w back. The identity
        // has the sum 4, s = 0.25 and w = 1.
        float s = 0.5f / std::sqrt(trace);
        rotation->set((yaxis.z - zaxis.y) * s, (zaxis.x - xaxis.z) * s, (xaxis.y - yaxis.x) * s, 0.25f / s);
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // Near a half turn w is close to zero and useless as a divisor, so the largest diagonal
        // element picks the component to start from. A half turn about x has the diagonal 1, -1,
        // -1, giving s = 0.25 and x = 1.
        float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        rotation->set(0.25f / s, (yaxis.x + xaxis.y) * s, (zaxis.x + xaxis.z) * s, (yaxis.z - zaxis.y) * s);
    } else if (yaxis.y > zaxis.z) {
        float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        rotation->set((yaxis.x + xaxis.y) * s, 0.25f / s, (zaxis.y + yaxis.z) * s, (zaxis.x - xaxis.z) * s);
    } else {
        float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        rotation->set((zaxis.x + xaxis.z) * s, (zaxis.y + yaxis.z) * s, 0.25f / s, (xaxis.y - yaxis.x) * s);
    }
    return true;
}

void Mat4::getTranslation(Vec3* translation) const { decompose(nullptr, nullptr, translation); }

// The fourth component of the product is dropped without dividing by it. Inputs are passed by
// value and the result goes through a local array, so dst may be the vector they came from.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    float result[3];
    MathUtil::transformVec4(m, x, y, z, w, result);
    dst->set(result[0], result[1], result[2]);
}

void Mat4::transformVector(Vec3* vector) const { transformVector(vector->x, vector->y, vector->z, 0.0f, vector); }

Mat4 Mat4::operator*(const Mat4& other) const {
    Mat4 product;
    multiply(*this, other, &product);
    return product;
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and NaNs with the same bits as
// equal.
bool Mat4::operator==(const Mat4& other) const { return memcmp(m, other.m, sizeof(m)) == 0; }

}  // namespace kite
