/*
 * A coordinate pair that starts at, and clears to, the origin.
 */
#pragma once

namespace dragonBones {

class Point {
public:
    float x = 0.0f;
    float y = 0.0f;
    void clear() { x = y = 0.0f; }
};

}  // namespace dragonBones
