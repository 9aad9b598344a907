#pragma once

namespace spine {

// How an animation's values combine with the current pose.
// Its type is fixed: script may store any unsigned number in it.
enum MixBlend : unsigned {
    MixBlend_Setup = 0,
    MixBlend_First = 1,
    MixBlend_Replace = 2,
    MixBlend_Add = 3,
};

}  // namespace spine
