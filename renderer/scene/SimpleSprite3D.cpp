/*
 * Writes the rectangle's corners as local vertices, bottom row first and left before right,
 * stopping at the first vertex that writeLocalVertex refuses.
 */
#include "renderer/scene/SimpleSprite3D.h"

namespace kite {
namespace renderer {

void SimpleSprite3D::generateLocalVertices() {
    const float l = localValue(0), b = localValue(1), r = localValue(2), t = localValue(3);
    const float corners[4][2] = {{l, b}, {r, b}, {l, t}, {r, t}};
    for (size_t v = 0; v < 4; ++v) {
        if (!writeLocalVertex(v, corners[v][0], corners[v][1], true)) return;
    }
}

}  // namespace renderer
}  // namespace kite
