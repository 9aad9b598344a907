/*
 * Holds a position and size in floats, all zero initially and after clear().
 */
#pragma once

namespace dragonBones {

class Rectangle {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    void clear() { x = y = width = height = 0.0f; }
};

}  // namespace dragonBones
