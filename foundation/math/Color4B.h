/*
 * Holds a colour as four bytes including alpha, which counts in comparisons; a default-constructed
 * one is fully transparent black, not opaque black.
 */
#pragma once

#include <cstdint>

namespace kite {

class Color4B {
public:
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    Color4B() = default;
    Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    bool operator==(const Color4B& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const Color4B& c) const { return !(*this == c); }

    // Opaque (alpha 255).
    static const Color4B WHITE, YELLOW, GREEN, BLUE, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

}  // namespace kite
