#pragma once

namespace spine {

// Whether an animation is mixing in or out.
enum MixDirection {
    MixDirection_In = 0,
    MixDirection_Out = 1,
};

}  // namespace spine
