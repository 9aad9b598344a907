#pragma once

namespace spine {

// Whether a path constraint's position is a length or a fraction of the path.
enum PositionMode {
    PositionMode_Fixed = 0,
    PositionMode_Percent = 1,
};

}  // namespace spine
