#pragma once

#include "spine/integration/QuadVertices.h"
#include "spine/runtime/Color.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spine {

// The colour words of the slot packed last, with the bits of what they were packed from:
// neighbouring slots mostly share their colours, and comparing three vectors of bits costs
// a third of packing them again. Lives for one render, over which the node and skeleton
// colours and premultiplication do not change; only the slot's colour, its dark colour
// and the attachment's own colour are compared.
class SlotColorMemo {
public:
    // As packSlotColors, taking the words kept from the last call when every input it
    // compares has the same bits.
    [[gnu::always_inline]] bool pack(const SlotColorInputs& in, PackedColors* out) {
#if defined(__SSE2__)
        const __m128i slot = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&in.slot->r));
        const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&in.own->r));
        const __m128i dark =
            in.dark != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(&in.dark->r)) : _mm_setzero_si128();
        const bool hasDark = in.dark != nullptr;
        if (_filled && hasDark == _hasDark) {
            const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(slot, _slot), _mm_cmpeq_epi32(own, _own)),
                                               _mm_cmpeq_epi32(dark, _dark));
            if (_mm_movemask_epi8(same) == 0xffff) {
                *out = _words;
                return true;
            }
        }
        if (!packSlotColors(in, out)) return false;
        _slot = slot;
        _own = own;
        _dark = dark;
        _hasDark = hasDark;
        _filled = true;
        _words = *out;
        return true;
#else
        return packSlotColors(in, out);
#endif
    }

private:
#if defined(__SSE2__)
    __m128i _slot = _mm_setzero_si128();
    __m128i _own = _mm_setzero_si128();
    __m128i _dark = _mm_setzero_si128();
#endif
    PackedColors _words;
    bool _hasDark = false;
    bool _filled = false;
};

}  // namespace spine
