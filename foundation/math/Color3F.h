#pragma once

namespace kite {

// A colour as three floats, 0 to 1.
class Color3F {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    Color3F() = default;
    Color3F(float rr, float gg, float bb) : r(rr), g(gg), b(bb) {}
};

}  // namespace kite
