#pragma once

namespace spine {

// How a slot's attachment blends with what is drawn below it.
// Its type is fixed: script may store any unsigned number in it.
enum BlendMode : unsigned {
    BlendMode_Normal = 0,
    BlendMode_Additive = 1,
    BlendMode_Multiply = 2,
    BlendMode_Screen = 3,
};

}  // namespace spine
