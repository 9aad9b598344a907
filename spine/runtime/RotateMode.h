#pragma once

namespace spine {

// How a path constraint turns its bones.
enum RotateMode {
    RotateMode_Tangent = 0,
    RotateMode_Chain = 1,
    RotateMode_ChainScale = 2,
};

}  // namespace spine
