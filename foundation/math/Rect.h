#pragma once

namespace kite {

// An axis-aligned rectangle: origin and extent in floats.
class Rect {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Rect() = default;
    Rect(float xx, float yy, float w, float h) : x(xx), y(yy), width(w), height(h) {}
    bool operator==(const Rect& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rect& r) const { return !(*this == r); }
};

}  // namespace kite
