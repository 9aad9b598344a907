#pragma once

namespace kite {

// A 2D float vector: positions and offsets.
class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(float xx, float yy) : x(xx), y(yy) {}
    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }
};

}  // namespace kite
