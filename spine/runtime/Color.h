/*
 * Holds four float channels, stored as given: the constructors and set do not limit them, while
 * add goes through set and then clamp.
 */
#pragma once

#include "spine/runtime/SpineObject.h"

namespace spine {

class Color : public SpineObject {
public:
    Color() : r(0), g(0), b(0), a(0) {}
    Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    Color(const Color& other) : SpineObject(), r(other.r), g(other.g), b(other.b), a(other.a) {}
    Color& operator=(const Color& other) {
        r = other.r;
        g = other.g;
        b = other.b;
        a = other.a;
        return *this;
    }

    Color& set(float red, float green, float blue, float alpha) {
        r = red;
        g = green;
        b = blue;
        a = alpha;
        return *this;
    }
    Color& set(const Color& other) { return set(other.r, other.g, other.b, other.a); }
    // The sum is clamped, not the amounts: 0.8 plus 0.5 gives 1, and a negative amount lowers a
    // channel.
    Color& add(float red, float green, float blue, float alpha) { return set(r + red, g + green, b + blue, a + alpha).clamp(); }
    Color& add(const Color& other) { return add(other.r, other.g, other.b, other.a); }
    Color& clamp();

    float r, g, b, a;
};

}  // namespace spine
