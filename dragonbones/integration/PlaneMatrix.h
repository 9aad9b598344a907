#pragma once

#include "dragonbones/runtime/geom/Matrix.h"
#include "foundation/math/Mat4.h"

namespace dragonBones {

// A slot keeps its engine matrices as the runtime's six-float Matrix, which fills the
// places 0, 1, 4, 5, 12 and 13 of a column-major 4x4 matrix whose other places are the
// identity's; six floats instead of sixteen keep a slot's per-frame fields in fewer lines.
inline kite::Mat4 planeToMat4(const Matrix& plane) {
    kite::Mat4 matrix;
    matrix.m[0] = plane.a;
    matrix.m[1] = plane.b;
    matrix.m[4] = plane.c;
    matrix.m[5] = plane.d;
    matrix.m[12] = plane.tx;
    matrix.m[13] = plane.ty;
    return matrix;
}

inline Matrix planeOf(const kite::Mat4& matrix) {
    Matrix plane;
    plane.a = matrix.m[0];
    plane.b = matrix.m[1];
    plane.c = matrix.m[4];
    plane.d = matrix.m[5];
    plane.tx = matrix.m[12];
    plane.ty = matrix.m[13];
    return plane;
}

}  // namespace dragonBones
