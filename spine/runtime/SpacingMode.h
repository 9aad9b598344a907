#pragma once

namespace spine {

// How a path constraint spaces its bones along the path.
// Its type is fixed: script may store any unsigned number in it.
enum SpacingMode : unsigned {
    SpacingMode_Length = 0,
    SpacingMode_Fixed = 1,
    SpacingMode_Percent = 2,
};

}  // namespace spine
