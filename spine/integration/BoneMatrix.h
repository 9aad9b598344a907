#pragma once

#include "foundation/math/Mat4.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace spine {

// The column-major matrix of a bone's world transform (a, b, c, d, world x, world y one
// after another, as a bone's world entry holds them): m[0] = a, m[1] = c, m[4] = b, m[5] = d,
// m[12] = world x, m[13] = world y, the rest the identity's. Four lanes at a time where the
// processor has them, moving the same bits as element by element.
inline void writeBoneMatrix(const float* transform, kite::Mat4* out) {
    float* m = out->m;
#if defined(__SSE__)
    const __m128 abcd = _mm_loadu_ps(transform);
    const __m128 zero = _mm_setzero_ps();
    const __m128 position = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(transform + 4));
    _mm_storeu_ps(m, _mm_shuffle_ps(abcd, zero, _MM_SHUFFLE(0, 0, 2, 0)));
    _mm_storeu_ps(m + 4, _mm_shuffle_ps(abcd, zero, _MM_SHUFFLE(0, 0, 3, 1)));
    _mm_storeu_ps(m + 8, _mm_set_ps(0, 1, 0, 0));
    _mm_storeu_ps(m + 12, _mm_or_ps(position, _mm_set_ps(1, 0, 0, 0)));
#else
    m[0] = transform[0];
    m[1] = transform[2];
    m[2] = m[3] = 0;
    m[4] = transform[1];
    m[5] = transform[3];
    m[6] = m[7] = 0;
    m[8] = m[9] = 0;
    m[10] = 1;
    m[11] = 0;
    m[12] = transform[4];
    m[13] = transform[5];
    m[14] = 0;
    m[15] = 1;
#endif
}

}  // namespace spine
