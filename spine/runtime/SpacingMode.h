#pragma once

namespace spine {

// How a path constraint spaces its bones along the path.
enum SpacingMode {
    SpacingMode_Length = 0,
    SpacingMode_Fixed = 1,
    SpacingMode_Percent = 2,
};

}  // namespace spine
