#pragma once

#include "foundation/math/Rect.h"

#include <cstdint>

namespace kite {

// Where one character lives in its atlas and how it sits on the pen.
struct AtlasLetter {
    Rect uv;                   // normalised texture coordinates in its page
    Rect rect;                 // placement relative to the pen, font pixels
    int32_t textureIndex = -1;
    float xAdvance = 0.0f;
    int32_t border = 0;        // distance-field border, 0 for plain glyphs
    bool valid = false;
};

}  // namespace kite
