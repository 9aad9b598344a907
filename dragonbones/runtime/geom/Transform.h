#pragma once

namespace dragonBones {

class Matrix;

// A decomposed 2D transform (angles in radians): the matrix it stands for is
// a = cos(rotation) scaleX, b = sin(rotation) scaleX,
// c = -sin(rotation + skew) scaleY, d = cos(rotation + skew) scaleY.
class Transform {
public:
    static constexpr float PI = 3.1415927f;
    static constexpr float PI_D = 6.2831855f;
    static constexpr float PI_H = PI / 2.0f;
    static constexpr float DEG_RAD = PI / 180.0f;
    static constexpr float RAD_DEG = 180.0f / PI;

    // Into (-π, π], in single precision.
    static float normalizeRadian(float value);

    float x = 0.0f;
    float y = 0.0f;
    float skew = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    void identity();
    void add(const Transform& value) {
        x += value.x;
        y += value.y;
        skew += value.skew;
        rotation += value.rotation;
        scaleX *= value.scaleX;
        scaleY *= value.scaleY;
    }
    void minus(const Transform& value);
    void toMatrix(Matrix& matrix) const;
    // The matrix of a transform whose angles are given in double precision.
    static void composeMatrix(double rotation, double skew, float scaleX, float scaleY, float x, float y,
                              Matrix& matrix);
    void fromMatrix(const Matrix& matrix);
};

}  // namespace dragonBones
