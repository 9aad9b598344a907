#pragma once

#include "spine/runtime/Color.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spine {

// The bits of the colours a drawn slot's colours are worked out from: the slot's colour,
// the attachment's own and the slot's dark colour. Neighbouring slots mostly share them, and
// comparing two or three vectors of bits costs a fraction of working the colours out again.
// A slot without a dark colour is held as one whose dark colour has all bits 0: both work
// out to the same colours. Dark false leaves the dark colour out altogether.
class SlotColorBits {
public:
    // Whether these colours have the bits last taken; never before the first take.
    template <bool Dark = true>
    [[gnu::always_inline]] bool same(const Color& slot, const Color& own, const Color* dark) const {
        if (!_filled) return false;
#if defined(__SSE2__)
        __m128i equal = _mm_and_si128(_mm_cmpeq_epi32(load(slot), _slot), _mm_cmpeq_epi32(load(own), _own));
        if (Dark) equal = _mm_and_si128(equal, _mm_cmpeq_epi32(darkBits<Dark>(dark), _dark));
        return _mm_movemask_epi8(equal) == 0xffff;
#else
        const Color& darkColor = Dark && dark != nullptr ? *dark : zero();
        return std::memcmp(&_slot, &slot.r, 16) == 0 && std::memcmp(&_own, &own.r, 16) == 0 &&
               (!Dark || std::memcmp(&_dark, &darkColor.r, 16) == 0);
#endif
    }

    template <bool Dark = true>
    [[gnu::always_inline]] void take(const Color& slot, const Color& own, const Color* dark) {
#if defined(__SSE2__)
        _slot = load(slot);
        _own = load(own);
        _dark = darkBits<Dark>(dark);
#else
        std::memcpy(&_slot, &slot.r, 16);
        std::memcpy(&_own, &own.r, 16);
        std::memcpy(&_dark, Dark && dark != nullptr ? &dark->r : &zero().r, 16);
#endif
        _filled = true;
    }

private:
#if defined(__SSE2__)
    [[gnu::always_inline]] static __m128i load(const Color& color) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&color.r));
    }
    template <bool Dark>
    [[gnu::always_inline]] static __m128i darkBits(const Color* dark) {
        return Dark && dark != nullptr ? load(*dark) : _mm_setzero_si128();
    }

    __m128i _slot = _mm_setzero_si128();
    __m128i _own = _mm_setzero_si128();
    __m128i _dark = _mm_setzero_si128();
#else
    static const Color& zero() {
        static const Color black(0, 0, 0, 0);
        return black;
    }

    uint32_t _slot[4] = {};
    uint32_t _own[4] = {};
    uint32_t _dark[4] = {};
#endif
    bool _filled = false;
};

}  // namespace spine
