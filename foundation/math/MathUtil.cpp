#include "foundation/math/MathUtil.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kite {

namespace {
// A fused multiply-add where the target has the instruction; elsewhere the plain product
// and sum, as std::fma would be a library call for every term.
inline float multiplyAdd(float a, float b, float c) {
#if defined(__FP_FAST_FMAF)
    return std::fma(a, b, c);
#else
    return a * b + c;
#endif
}

// The 2D affine form [a c 0 x; b d 0 y; 0 0 1 0; 0 0 0 1] (column-major) that every
// node of a 2D scene has. Asked twice for every product of a scene's matrix pass, so
// where the target has four-float compares it is three of them instead of ten branches
// (an ordered compare, so a zero of either sign matches and a NaN does not, as with ==).
#if defined(__SSE2__)
inline bool isAffine2D(const float* m) {
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(m + 12);
    // m[2], m[3], m[6], m[7]; then m[10], m[11], m[14], m[15].
    const __m128 upperOfFirst = _mm_movehl_ps(c1, c0);
    const __m128 upperOfLast = _mm_movehl_ps(c3, c2);
    const __m128 same = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(upperOfFirst, _mm_setzero_ps()),
                                              _mm_cmpeq_ps(upperOfLast, _mm_setr_ps(1.0f, 0.0f, 0.0f, 1.0f))),
                                   _mm_cmpeq_ps(c2, _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)));
    return _mm_movemask_ps(same) == 0xF;
}
#else
inline bool isAffine2D(const float* m) {
    return m[2] == 0.0f && m[3] == 0.0f && m[6] == 0.0f && m[7] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
           m[10] == 1.0f && m[11] == 0.0f && m[14] == 0.0f && m[15] == 1.0f;
}
#endif

// The general product's terms that are not multiplied by a zero, in its order: the same
// result up to the sign of zeros.
void multiplyAffine2D(const float* m1, const float* m2, float* dst) {
    const float a = m1[0], b = m1[1], c = m1[4], d = m1[5], x = m1[12], y = m1[13];
    const float product[16] = {multiplyAdd(c, m2[1], a * m2[0]),
                               multiplyAdd(d, m2[1], b * m2[0]),
                               0.0f,
                               0.0f,
                               multiplyAdd(c, m2[5], a * m2[4]),
                               multiplyAdd(d, m2[5], b * m2[4]),
                               0.0f,
                               0.0f,
                               0.0f,
                               0.0f,
                               1.0f,
                               0.0f,
                               multiplyAdd(c, m2[13], a * m2[12]) + x,
                               multiplyAdd(d, m2[13], b * m2[12]) + y,
                               0.0f,
                               1.0f};
    memcpy(dst, product, sizeof(product));
}
}  // namespace

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    if (isAffine2D(m1) && isAffine2D(m2)) {
        multiplyAffine2D(m1, m2, dst);
        return;
    }
    float product[16];
    for (int column = 0; column < 4; ++column) {
        const float* right = m2 + column * 4;
        for (int row = 0; row < 4; ++row) {
            float sum = m1[row] * right[0];
            sum = multiplyAdd(m1[4 + row], right[1], sum);
            sum = multiplyAdd(m1[8 + row], right[2], sum);
            sum = multiplyAdd(m1[12 + row], right[3], sum);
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
