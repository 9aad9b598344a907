#pragma once

#include "foundation/math/Mat4.h"

namespace dragonBones {

// A slot matrix of the plane: the places 0, 1, 4, 5, 12 and 13 of a column-major 4x4
// matrix whose other places are the identity's. Six floats instead of sixteen keep a
// slot's per-frame fields within fewer cache lines.
struct PlaneMatrix {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    kite::Mat4 toMat4() const {
        kite::Mat4 matrix;
        matrix.m[0] = a;
        matrix.m[1] = b;
        matrix.m[4] = c;
        matrix.m[5] = d;
        matrix.m[12] = tx;
        matrix.m[13] = ty;
        return matrix;
    }
    void setPlaneOf(const kite::Mat4& matrix) {
        a = matrix.m[0];
        b = matrix.m[1];
        c = matrix.m[4];
        d = matrix.m[5];
        tx = matrix.m[12];
        ty = matrix.m[13];
    }
};

}  // namespace dragonBones
