/*
 * Holds a colour as three bytes, black when default-constructed, with inequality defined through
 * equality so that the two cannot disagree.
 */
#pragma once

#include <cstdint>

namespace kite {

class Color3B {
public:
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    Color3B() = default;
    Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    bool operator==(const Color3B& c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const Color3B& c) const { return !(*this == c); }

    static const Color3B WHITE, YELLOW, GREEN, BLUE, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

}  // namespace kite
