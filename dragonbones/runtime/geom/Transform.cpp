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

void Transform::minus(const Transform& value) {
    x -= value.x;
    y -= value.y;
    skew -= value.skew;
    rotation -= value.rotation;
    scaleX /= value.scaleX;
    scaleY /= value.scaleY;
}

void Transform::toMatrix(Matrix& matrix) const {
    const float cosine = rotation == 0.0f ? 1.0f : std::cos(rotation);
    const float sine = rotation == 0.0f ? 0.0f : std::sin(rotation);
    const float skewCosine = skew == 0.0f ? cosine : std::cos(skew + rotation);
    const float skewSine = skew == 0.0f ? sine : std::sin(skew + rotation);
    matrix.a = cosine * scaleX;
    matrix.b = sine * scaleX;
    matrix.c = -skewSine * scaleY;
    matrix.d = skewCosine * scaleY;
    matrix.tx = x;
    matrix.ty = y;
}

void Transform::composeMatrix(double rotation, double skew, float scaleX, float scaleY, float x, float y,
                              Matrix& matrix) {
    const double cosine = rotation == 0.0 ? 1.0 : std::cos(rotation);
    const double sine = rotation == 0.0 ? 0.0 : std::sin(rotation);
    const double skewCosine = skew == 0.0 ? cosine : std::cos(skew + rotation);
    const double skewSine = skew == 0.0 ? sine : std::sin(skew + rotation);
    matrix.a = static_cast<float>(cosine * scaleX);
    matrix.b = static_cast<float>(sine * scaleX);
    matrix.c = static_cast<float>(-skewSine * scaleY);
    matrix.d = static_cast<float>(skewCosine * scaleY);
    matrix.tx = x;
    matrix.ty = y;
}

void Transform::fromMatrix(const Matrix& matrix) {
    x = matrix.tx;
    y = matrix.ty;
    rotation = static_cast<float>(std::atan2(static_cast<double>(matrix.b), static_cast<double>(matrix.a)));
    const float skewAngle =
        static_cast<float>(std::atan2(-static_cast<double>(matrix.c), static_cast<double>(matrix.d)));
    scaleX = static_cast<float>(std::hypot(static_cast<double>(matrix.a), static_cast<double>(matrix.b)));
    scaleY = static_cast<float>(std::hypot(static_cast<double>(matrix.c), static_cast<double>(matrix.d)));
    // A mirrored matrix keeps rotation and flips the second axis: skew then differs by π.
    if (matrix.determinant() < 0.0f) {
        scaleY = -scaleY;
        skew = normalizeRadian(skewAngle - rotation + PI);
    } else {
        skew = normalizeRadian(skewAngle - rotation);
    }
}

}  // namespace dragonBones
