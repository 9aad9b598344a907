#pragma once

namespace spine {

// How a path constraint turns its bones.
// Its type is fixed: script may store any unsigned number in it.
enum RotateMode : unsigned {
    RotateMode_Tangent = 0,
    RotateMode_Chain = 1,
    RotateMode_ChainScale = 2,
};

}  // namespace spine
