#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dragonBones {

// indexCount indices moved up by `shift` to where their vertices landed, written to `out`
// (which need not be aligned). 16-bit lanes wrap as the cast to uint16_t does.
inline void offsetIndices(const uint16_t* indices, size_t indexCount, uint16_t shift, uint8_t* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i offset = _mm_set1_epi16(static_cast<short>(shift));
    for (; i + 8 <= indexCount; i += 8) {
        const __m128i moved = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), offset);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * sizeof(uint16_t)), moved);
    }
    // Then four: a quad's six indices are one move of four and two single ones.
    if (i + 4 <= indexCount) {
        const __m128i moved = _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + i)), offset);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * sizeof(uint16_t)), moved);
        i += 4;
    }
#endif
    for (; i < indexCount; ++i) {
        const auto index = static_cast<uint16_t>(indices[i] + shift);
        std::memcpy(out + i * sizeof(uint16_t), &index, sizeof(uint16_t));
    }
}

}  // namespace dragonBones
