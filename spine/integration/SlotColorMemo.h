#pragma once

#include "spine/integration/QuadVertices.h"
#include "spine/integration/SlotColorBits.h"
#include "spine/runtime/Color.h"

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
        if (!_bits.same<Dark>(slotColor, own, dark)) return false;
        *out = _words;
        return true;
    }

    // As pack, without comparing first: for a caller that has just been told find failed.
    template <bool Dark = true, typename Inputs>
    [[gnu::always_inline]] bool packAnew(const Color& slotColor, const Color& own, const Color* dark, Inputs inputs,
                                         PackedColors* out) {
        if (!packSlotColors(inputs(), out)) return false;
        _bits.take<Dark>(slotColor, own, dark);
        _words = *out;
        return true;
    }

private:
    SlotColorBits _bits;
    PackedColors _words;
};

}  // namespace spine
