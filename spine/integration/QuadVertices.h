#pragma once

#include "foundation/math/Color4F.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/VertexColorBytes.h"
#include "spine/runtime/Color.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spine {

// The light and dark colour words of a vertex, bytes in memory order.
struct PackedColors {
    uint32_t light = 0;
    uint32_t dark = 0;
};

// What the colours of a drawn slot are made of: the product of the node's and skeleton's
// colours with the attachment's own, the slot's colours, and premultiplication.
struct SlotColorInputs {
    const kite::Color4F* node = nullptr;
    const Color* skeleton = nullptr;
    const Color* slot = nullptr;
    const Color* own = nullptr;
    const Color* dark = nullptr;  // null when the slot has no dark colour
    bool premultipliedAlpha = false;
    // Without premultiplication, 255 × node × skeleton (red, green, blue, unused) as
    // scaledNodeSkeleton made it once for every slot of the skeleton; null to work it out.
    const float* nodeSkeleton = nullptr;
};

// 255 × node × skeleton, lanes in colour order, as packSlotColors would multiply them.
inline void scaledNodeSkeleton(const kite::Color4F& node, const Color& skeleton, float (&out)[4]) {
#if defined(__SSE2__)
    _mm_storeu_ps(out, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(255.0f), _mm_loadu_ps(&node.r)), _mm_loadu_ps(&skeleton.r)));
#else
    out[0] = 255.0f * node.r * skeleton.r;
    out[1] = 255.0f * node.g * skeleton.g;
    out[2] = 255.0f * node.b * skeleton.b;
    out[3] = 255.0f * node.a * skeleton.a;
#endif
}

// Both colour words of a slot, or false when its alpha is 0. The same products in the same
// order as channel by channel, four lanes at a time where the processor has them, so the
// bytes are equal either way.
inline bool packSlotColors(const SlotColorInputs& in, PackedColors* out) {
    const float alpha = in.skeleton->a * in.slot->a * in.own->a * in.node->a * 255;
    if (alpha == 0) return false;
    const float multiplier = in.premultipliedAlpha ? alpha : 255;
    const float darkAlpha = in.premultipliedAlpha ? 255 : 0;
#if defined(__SSE2__)
    // Lane 3 of each product is thrown away: alphas are set on their own.
    const __m128 nodeSkeleton =
        in.nodeSkeleton != nullptr
            ? _mm_loadu_ps(in.nodeSkeleton)
            : _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(multiplier), _mm_loadu_ps(&in.node->r)), _mm_loadu_ps(&in.skeleton->r));
    const __m128 base = _mm_mul_ps(nodeSkeleton, _mm_loadu_ps(&in.own->r));
    const __m128 rgbMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    __m128 light = _mm_mul_ps(base, _mm_loadu_ps(&in.slot->r));
    light = _mm_or_ps(_mm_and_ps(rgbMask, light), _mm_set_ps(alpha, 0, 0, 0));
    __m128 dark = in.dark != nullptr ? _mm_and_ps(rgbMask, _mm_mul_ps(base, _mm_loadu_ps(&in.dark->r))) : _mm_setzero_ps();
    dark = _mm_or_ps(dark, _mm_set_ps(darkAlpha, 0, 0, 0));
    // Truncation gives 0x80000000 for what has no 32-bit integer part, whose low byte is
    // the 0 such channels are written as.
    const __m128i byteMask = _mm_set1_epi32(0xff);
    const __m128i lightBytes = _mm_and_si128(_mm_cvttps_epi32(light), byteMask);
    const __m128i darkBytes = _mm_and_si128(_mm_cvttps_epi32(dark), byteMask);
    const __m128i words = _mm_packus_epi16(_mm_packs_epi32(lightBytes, darkBytes), _mm_setzero_si128());
    out->light = static_cast<uint32_t>(_mm_cvtsi128_si32(words));
    out->dark = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(words, 4)));
#else
    const float red = multiplier * in.node->r * in.skeleton->r * in.own->r;
    const float green = multiplier * in.node->g * in.skeleton->g * in.own->g;
    const float blue = multiplier * in.node->b * in.skeleton->b * in.own->b;
    out->light = packVertexColor(red * in.slot->r, green * in.slot->g, blue * in.slot->b, alpha);
    out->dark = in.dark != nullptr ? packVertexColor(red * in.dark->r, green * in.dark->g, blue * in.dark->b, darkAlpha)
                                   : packVertexColor(0, 0, 0, darkAlpha);
#endif
    return true;
}

// A region's four corners as it computes its world vertices (bottom-left, upper-left,
// upper-right, bottom-right, x = cx * a + cy * b + worldX and so on, from the bone's world
// transform a, b, c, d, worldX, worldY), with the texture coordinates of its ready-made
// vertices and the colour words, Stride bytes apart. Everything is read before the first
// write, which may alias anything. The processor-independent twin of writeQuad, which
// must write the same bytes.
template <size_t Stride, bool Tint>
inline void writeQuadScalar(const float* transform, const float* corners, const ColorVertex* source,
                            PackedColors colors, uint8_t* destination) {
    const float a = transform[0], b = transform[1], c = transform[2], d = transform[3];
    const float x = transform[4], y = transform[5];
    float positions[8];
    uint64_t uvs[4];
    for (size_t i = 0; i < 4; ++i) {
        positions[2 * i] = corners[2 * i] * a + corners[2 * i + 1] * b + x;
        positions[2 * i + 1] = corners[2 * i] * c + corners[2 * i + 1] * d + y;
        std::memcpy(&uvs[i], &source[i].u, sizeof uvs[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        uint8_t* vertex = destination + i * Stride;
        std::memcpy(vertex, positions + 2 * i, 2 * sizeof(float));
        std::memcpy(vertex + 8, &uvs[i], sizeof uvs[i]);
        std::memcpy(vertex + 16, &colors.light, 4);
        if (Tint) std::memcpy(vertex + 20, &colors.dark, 4);
    }
}

// As writeQuadScalar, two corners to a register where the processor has four lanes: each
// lane makes its value with the scalar's operations in the scalar's order, so the bytes are
// the same. The matrix is loaded whole and spread by shuffles, and each register holds two
// corners in the buffer's order (x, y, x, y), so no unpacking is needed before the stores.
template <size_t Stride, bool Tint>
inline void writeQuad(const float* transform, const float* corners, const ColorVertex* source, PackedColors colors,
                      uint8_t* destination) {
#if defined(__SSE2__)
    constexpr size_t kUV = 8;
    constexpr size_t kLight = 16;
    constexpr size_t kDark = 20;
    uint64_t uvs[4];
#pragma GCC unroll 4
    for (size_t i = 0; i < 4; ++i) std::memcpy(&uvs[i], &source[i].u, sizeof uvs[i]);
    const __m128 matrix = _mm_loadu_ps(transform);
    const __m128 ac = _mm_shuffle_ps(matrix, matrix, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 bd = _mm_shuffle_ps(matrix, matrix, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 position = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(transform + 4));
    const __m128 xy = _mm_movelh_ps(position, position);
    const __m128 low = _mm_loadu_ps(corners);
    const __m128 high = _mm_loadu_ps(corners + 4);
    const __m128 first = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 2, 0, 0)), ac),
                                               _mm_mul_ps(_mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 1, 1)), bd)),
                                    xy);
    const __m128 second = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 2, 0, 0)), ac),
                                                _mm_mul_ps(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 1, 1)), bd)),
                                     xy);
    _mm_storel_pi(reinterpret_cast<__m64*>(destination), first);
    _mm_storeh_pi(reinterpret_cast<__m64*>(destination + Stride), first);
    _mm_storel_pi(reinterpret_cast<__m64*>(destination + 2 * Stride), second);
    _mm_storeh_pi(reinterpret_cast<__m64*>(destination + 3 * Stride), second);
#pragma GCC unroll 4
    for (size_t i = 0; i < 4; ++i) {
        uint8_t* vertex = destination + i * Stride;
        std::memcpy(vertex + kUV, &uvs[i], sizeof uvs[i]);
        std::memcpy(vertex + kLight, &colors.light, 4);
        if (Tint) std::memcpy(vertex + kDark, &colors.dark, 4);
    }
#else
    writeQuadScalar<Stride, Tint>(transform, corners, source, colors, destination);
#endif
}

// A shape's indices, each raised by shift (the vertices before the shape's in its batch).
// A quad's six take four and two lanes at a time where the processor has them; each lane
// wraps as a uint16_t sum does, so the result is the same either way.
[[gnu::always_inline]] inline void writeShiftedIndices(const uint16_t* source, size_t count, uint16_t shift,
                                                       uint16_t* destination) {
#if defined(__SSE2__)
    if (count == 6) {
        const __m128i by = _mm_set1_epi16(static_cast<short>(shift));
        uint32_t lastTwo = 0;
        std::memcpy(&lastTwo, source + 4, 4);
        const __m128i firstFour = _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)), by);
        const __m128i rest = _mm_add_epi16(_mm_cvtsi32_si128(static_cast<int>(lastTwo)), by);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), firstFour);
        lastTwo = static_cast<uint32_t>(_mm_cvtsi128_si32(rest));
        std::memcpy(destination + 4, &lastTwo, 4);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i) destination[i] = static_cast<uint16_t>(source[i] + shift);
}

}  // namespace spine
