/*
 * Converts byte colours to floats: 255 becomes 1.0, 51 becomes 0.2.
 */
#include "foundation/math/Color4F.h"

#include "foundation/math/Color4B.h"

namespace kite {

Color4F::Color4F(const Color4B& color)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(color.a / 255.0f) {}

}  // namespace kite
