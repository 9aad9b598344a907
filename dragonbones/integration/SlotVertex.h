#pragma once

#include "foundation/math/Color4B.h"

namespace dragonBones {

// One vertex in the one-colour middleware format (id 5): position, texture coordinates
// and a colour of four bytes.
struct SlotVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    kite::Color4B color;
};
static_assert(sizeof(SlotVertex) == 20, "the middleware's one-colour vertex is 20 bytes");

}  // namespace dragonBones
