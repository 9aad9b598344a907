#pragma once

namespace dragonBones {

class Transform;

// A 2D affine matrix: x' = a x + c y + tx, y' = b x + d y + ty. No virtual functions, so
// script can bind its address inside a runtime object.
class Matrix {
public:
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    void identity();
    // this := this followed by value (value applied after this). Inline: every bone and
    // slot takes it each frame.
    void concat(const Matrix& value) {
        const float na = a * value.a + b * value.c;
        const float nb = a * value.b + b * value.d;
        const float nc = c * value.a + d * value.c;
        const float nd = c * value.b + d * value.d;
        const float ntx = value.a * tx + value.c * ty + value.tx;
        const float nty = value.b * tx + value.d * ty + value.ty;
        a = na;
        b = nb;
        c = nc;
        d = nd;
        tx = ntx;
        ty = nty;
    }
    void invert();
    void transformPoint(float x, float y, float& outX, float& outY, bool deltaOnly = false) const;
    float determinant() const { return a * d - b * c; }
};

}  // namespace dragonBones
