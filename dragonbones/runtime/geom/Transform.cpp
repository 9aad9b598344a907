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

// Each axis is read as an angle within a quarter turn either side of its own direction or
// its opposite, the scale taking the sign: a transform that held a negative scale keeps it
// (a bone scaled by -1 stays turned as it was set up); one that held a positive scale turns
// by half a turn instead. A bone whose rotation is not inherited is turned back by this
// rotation, so a mirrored parent mirrors it the way the artist saw it.
void Transform::fromMatrix(const Matrix& matrix) {
    const bool keepNegativeX = scaleX < 0.0f;
    const bool keepNegativeY = scaleY < 0.0f;
    x = matrix.tx;
    y = matrix.ty;
    double xAngle = std::atan(static_cast<double>(matrix.b) / static_cast<double>(matrix.a));
    double yAngle = std::atan(-static_cast<double>(matrix.c) / static_cast<double>(matrix.d));
    // A collapsed axis (0/0) has no direction: it is read as unturned.
    if (std::isnan(xAngle)) xAngle = 0.0;
    if (std::isnan(yAngle)) yAngle = 0.0;
    constexpr double half = 3.14159265358979323846;
    constexpr double quarter = half / 4.0;
    double xScale = xAngle > -quarter && xAngle < quarter ? matrix.a / std::cos(xAngle) : matrix.b / std::sin(xAngle);
    double yScale = yAngle > -quarter && yAngle < quarter ? matrix.d / std::cos(yAngle) : -matrix.c / std::sin(yAngle);
    if (!keepNegativeX && xScale < 0.0) {
        xScale = -xScale;
        xAngle -= half;
    }
    if (!keepNegativeY && yScale < 0.0) {
        yScale = -yScale;
        yAngle -= half;
    }
    rotation = static_cast<float>(xAngle);
    skew = static_cast<float>(yAngle - xAngle);
    scaleX = static_cast<float>(xScale);
    scaleY = static_cast<float>(yScale);
}

}  // namespace dragonBones
