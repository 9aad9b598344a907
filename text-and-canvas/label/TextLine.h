#pragma once

#include "foundation/math/Rect.h"
#include "foundation/math/Vec2.h"

#include <cstdint>
#include <vector>

namespace kite {

// One placed character or underline piece, in layout space (y up).
struct LetterQuad {
    Rect rect;
    Rect uv;
    int32_t textureIndex = 0;
    bool hidden = false;
};

// The quads of one line with their bounding box and the translation that aligns them.
class TextLine {
public:
    // Appends the quad and widens the bounds.
    void addQuad(const LetterQuad& quad);
    bool hasQuads() const { return !letters.empty(); }
    // Width of the bounds, 0 for a line without quads.
    float width() const { return hasQuads() ? maxX - minX : 0.0f; }
    // The bounds moved by offset.
    Rect movedBounds() const;

    // Bounds start inverted so that the first quad sets them, wherever it lies.
    float minX = 3.4028235e38f;
    float minY = 3.4028235e38f;
    float maxX = -3.4028235e38f;
    float maxY = -3.4028235e38f;
    Vec2 offset;
    std::vector<LetterQuad> letters;
    bool hidden = false;
};

}  // namespace kite
