#include "dragonbones/runtime/geom/Transform.h"

#include <cmath>

#include "dragonbones/runtime/geom/Matrix.h"

namespace dragonBones {

float Transform::normalizeRadian(float value) {
    const float remainder = std::fmod(value + PI, PI_D);
    return remainder > 0.0f ? remainder - PI : remainder + PI;
}

void Transform::identity() {
    x = y = skew = rotation = 0.0f;
    scaleX = scaleY = 1.0f;
}

void Transform::add(const Transform& value) {
    x += value.x;
    y += value.y;
    skew += value.skew;
    rotation += value.rotation;
    scaleX *= value.scaleX;
    scaleY *= value.scaleY;
}

void Transform::minus(const Transform& value) {
    x -= value.x;
    y -= value.y;
    skew -= value.skew;
    rotation -= value.rotation;
    scaleX /= value.scaleX;
    scaleY /= value.scaleY;
}

void Transform::toMatrix(Matrix& matrix) const {
    if (rotation == 0.0f) {
        matrix.a = 1.0f;
        matrix.b = 0.0f;
    } else {
        matrix.a = std::cos(rotation);
        matrix.b = std::sin(rotation);
    }
    if (skew == 0.0f) {
        matrix.c = -matrix.b;
        matrix.d = matrix.a;
    } else {
        matrix.c = -std::sin(skew + rotation);
        matrix.d = std::cos(skew + rotation);
    }
    if (scaleX != 1.0f) {
        matrix.a *= scaleX;
        matrix.b *= scaleX;
    }
    if (scaleY != 1.0f) {
        matrix.c *= scaleY;
        matrix.d *= scaleY;
    }
    matrix.tx = x;
    matrix.ty = y;
}

void Transform::fromMatrix(const Matrix& matrix) {
    x = matrix.tx;
    y = matrix.ty;
    rotation = std::atan2(matrix.b, matrix.a);
    const float skewAngle = std::atan2(-matrix.c, matrix.d);
    scaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    scaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    // A mirrored matrix keeps rotation and flips the second axis: skew then differs by π.
    if (matrix.determinant() < 0.0f) {
        scaleY = -scaleY;
        skew = normalizeRadian(skewAngle - rotation + PI);
    } else {
        skew = normalizeRadian(skewAngle - rotation);
    }
}

}  // namespace dragonBones
