#pragma once

#include "foundation/math/Rect.h"

namespace kite {

// The rectangle arithmetic of line layout; edges count as inside.
class BoxMath {
public:
    static bool intersects(const Rect& a, const Rect& b);
    static bool contains(const Rect& box, float x, float y);
    static Rect unite(const Rect& a, const Rect& b);
    // Only meaningful when the two intersect.
    static Rect intersection(const Rect& a, const Rect& b);
};

}  // namespace kite
