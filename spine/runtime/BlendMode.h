#pragma once

namespace spine {

// How a slot's attachment blends with what is drawn below it.
enum BlendMode {
    BlendMode_Normal = 0,
    BlendMode_Additive = 1,
    BlendMode_Multiply = 2,
    BlendMode_Screen = 3,
};

}  // namespace spine
