/*
 * Limits a colour's four channels to 0 to 1 in place; NaN passes through.
 */
#include "spine/runtime/Color.h"

namespace spine {

static float clampUnit(float value) { return value < 0 ? 0 : (value > 1 ? 1 : value); }

Color& Color::clamp() {
    r = clampUnit(r);
    g = clampUnit(g);
    b = clampUnit(b);
    a = clampUnit(a);
    return *this;
}

}  // namespace spine
