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
// neighbouring slots mostly share their colours, and comparing two or three vectors of bits
// costs a fraction of packing them again. Lives for one render, over which the node and
// skeleton colours and premultiplication do not change; only the slot's colour, its dark
// colour and the attachment's own colour are compared.
class SlotColorMemo {
public:
    // As packSlotColors(inputs()), taking the words kept from the last call when every colour
    // it compares has the same bits; inputs is asked for only when they differ. A slot
    // without a dark colour is compared as one whose dark colour has all bits 0: both pack
    // to the same words, since a dark channel of 0 (or of 0 times what has no integer part)
    // is written as the byte 0 and the dark alpha is set apart from it.
    // Dark false is for a vertex format without dark colours: only the light word is asked
    // for, so the dark colour is not compared, and is taken as absent on a pack (dark and
    // inputs().dark must be null), which leaves the memo right for a later call of either kind.
    template <bool Dark = true, typename Inputs>
    [[gnu::always_inline]] bool pack(const Color& slotColor, const Color& own, const Color* dark, Inputs inputs,
                                     PackedColors* out) {
        if (find<Dark>(slotColor, own, dark, out)) return true;
        return packAnew<Dark>(slotColor, own, dark, inputs, out);
    }

    // The words kept from the last pack when every colour it compares has the same bits, as
    // pack would take them; false, with out untouched, when any differs. Since only packs
    // that succeeded are kept, a slot found here has colours whose alphas were not 0.
    template <bool Dark = true>
    [[gnu::always_inline]] bool find(const Color& slotColor, const Color& own, const Color* dark,
                                     PackedColors* out) const {
#if defined(__SSE2__)
        const __m128i slot = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&slotColor.r));
        const __m128i attachment = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&own.r));
        __m128i same = _mm_and_si128(_mm_cmpeq_epi32(slot, _slot), _mm_cmpeq_epi32(attachment, _own));
        if (Dark) same = _mm_and_si128(same, _mm_cmpeq_epi32(darkBits<Dark>(dark), _dark));
        if (!_filled || _mm_movemask_epi8(same) != 0xffff) return false;
        *out = _words;
        return true;
#else
        (void)slotColor;
        (void)own;
        (void)dark;
        (void)out;
        return false;
#endif
    }

    // As pack, without comparing first: for a caller that has just been told find failed.
    template <bool Dark = true, typename Inputs>
    [[gnu::always_inline]] bool packAnew(const Color& slotColor, const Color& own, const Color* dark, Inputs inputs,
                                         PackedColors* out) {
        if (!packSlotColors(inputs(), out)) return false;
#if defined(__SSE2__)
        _slot = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&slotColor.r));
        _own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&own.r));
        _dark = darkBits<Dark>(dark);
        _filled = true;
        _words = *out;
#else
        (void)slotColor;
        (void)own;
        (void)dark;
#endif
        return true;
    }

private:
#if defined(__SSE2__)
    template <bool Dark>
    [[gnu::always_inline]] static __m128i darkBits(const Color* dark) {
        return Dark && dark != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(&dark->r))
                                       : _mm_setzero_si128();
    }

    __m128i _slot = _mm_setzero_si128();
    __m128i _own = _mm_setzero_si128();
    __m128i _dark = _mm_setzero_si128();
#endif
    PackedColors _words;
    bool _filled = false;
};

}  // namespace spine
