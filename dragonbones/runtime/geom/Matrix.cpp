#include "dragonbones/runtime/geom/Matrix.h"

namespace dragonBones {

void Matrix::identity() {
    a = d = 1.0f;
    b = c = tx = ty = 0.0f;
}

void Matrix::concat(const Matrix& value) {
    // In double precision: long bone chains would otherwise gather single-precision error.
    const double na = static_cast<double>(a) * value.a + static_cast<double>(b) * value.c;
    const double nb = static_cast<double>(a) * value.b + static_cast<double>(b) * value.d;
    const double nc = static_cast<double>(c) * value.a + static_cast<double>(d) * value.c;
    const double nd = static_cast<double>(c) * value.b + static_cast<double>(d) * value.d;
    const double ntx = static_cast<double>(value.a) * tx + static_cast<double>(value.c) * ty + value.tx;
    const double nty = static_cast<double>(value.b) * tx + static_cast<double>(value.d) * ty + value.ty;
    a = static_cast<float>(na);
    b = static_cast<float>(nb);
    c = static_cast<float>(nc);
    d = static_cast<float>(nd);
    tx = static_cast<float>(ntx);
    ty = static_cast<float>(nty);
}

void Matrix::invert() {
    const float det = determinant();
    if (det == 0.0f) {
        identity();
        return;
    }
    const float ia = d / det;
    const float ib = -b / det;
    const float ic = -c / det;
    const float id = a / det;
    const float itx = -(ia * tx + ic * ty);
    const float ity = -(ib * tx + id * ty);
    a = ia;
    b = ib;
    c = ic;
    d = id;
    tx = itx;
    ty = ity;
}

void Matrix::transformPoint(float x, float y, float& outX, float& outY, bool deltaOnly) const {
    outX = a * x + c * y;
    outY = b * x + d * y;
    if (!deltaOnly) {
        outX += tx;
        outY += ty;
    }
}

}  // namespace dragonBones
