/*
 * Resets and inverts an affine matrix in place and maps points through it.
 */
#include "dragonbones/runtime/geom/Matrix.h"

namespace dragonBones {

void Matrix::identity() {
    a = d = 1.0f;
    b = c = tx = ty = 0.0f;
}

void Matrix::invert() {
    const float det = determinant();
    // A scale of 0 gives a determinant of 0 and no inverse, so the identity stands in.
    if (det == 0.0f) {
        identity();
        return;
    }
    const float ia = d / det;
    const float ib = -b / det;
    const float ic = -c / det;
    const float id = a / det;
    // Scale 2 with tx 10 inverts to scale 0.5 with tx -5.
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
