#include "foundation/math/MathUtil.h"

#include <cmath>
#include <cstring>

namespace kite {

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    float product[16];
    for (int column = 0; column < 4; ++column) {
        const float* right = m2 + column * 4;
        for (int row = 0; row < 4; ++row) {
            float sum = m1[row] * right[0];
            sum = std::fma(m1[4 + row], right[1], sum);
            sum = std::fma(m1[8 + row], right[2], sum);
            sum = std::fma(m1[12 + row], right[3], sum);
            product[column * 4 + row] = sum;
        }
    }
    memcpy(dst, product, sizeof(product));
}

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    float transposed[16];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) transposed[row * 4 + column] = m[column * 4 + row];
    }
    memcpy(dst, transposed, sizeof(transposed));
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    float result[3];
    for (int row = 0; row < 3; ++row) result[row] = x * m[row] + y * m[4 + row] + z * m[8 + row] + w * m[12 + row];
    memcpy(dst, result, sizeof(result));
}

}  // namespace kite
