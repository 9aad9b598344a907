#pragma once

#include <cstdint>
#include <vector>

namespace kite {

// One finger of a touch event: where it is, in view points, and its slot (0 to 9).
struct TouchInfo {
    float x = 0.0f;
    float y = 0.0f;
    int32_t index = 0;
};

// What the GL view hands the event dispatcher for one phase of some fingers.
struct TouchEvent {
    enum Type : uint8_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

    std::vector<TouchInfo> touches;
    uint8_t type = BEGAN;
};

}  // namespace kite
