#pragma once

namespace spine {

// Whether a path constraint's position is a length or a fraction of the path.
// Its type is fixed: script may store any unsigned number in it.
enum PositionMode : unsigned {
    PositionMode_Fixed = 0,
    PositionMode_Percent = 1,
};

}  // namespace spine
