/*
 * Compares and combines boxes by their edges, taking the far ones as x + width and y + height, and
 * turns results back into origin and size.
 */
#include "text-and-canvas/label/BoxMath.h"

#include <algorithm>

namespace kite {

bool BoxMath::intersects(const Rect& a, const Rect& b) {
    // Strict comparisons let touching boxes intersect, such as 0..10 and 10..20.
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

bool BoxMath::contains(const Rect& box, float x, float y) {
    return x >= box.x && x <= box.x + box.width && y >= box.y && y <= box.y + box.height;
}

Rect BoxMath::unite(const Rect& a, const Rect& b) {
    const float left = std::min(a.x, b.x);
    const float bottom = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float top = std::max(a.y + a.height, b.y + b.height);
    // Any gap between the boxes is covered too.
    return Rect(left, bottom, right - left, top - bottom);
}

Rect BoxMath::intersection(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::min(a.y + a.height, b.y + b.height);
    // Spans 0..10 and 15..20 would give a width of -5.
    return Rect(left, bottom, right - left, top - bottom);
}

}  // namespace kite
