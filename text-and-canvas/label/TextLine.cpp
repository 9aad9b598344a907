/*
 * Collects the quads of a line and grows its bounding box with each one, so the line can be
 * measured and moved without visiting the quads again.
 */
#include "text-and-canvas/label/TextLine.h"

#include <algorithm>

namespace kite {

void TextLine::addQuad(const LetterQuad& quad) {
    letters.push_back(quad);
    minX = std::min(minX, quad.rect.x);
    maxX = std::max(maxX, quad.rect.x + quad.rect.width);
    minY = std::min(minY, quad.rect.y);
    maxY = std::max(maxY, quad.rect.y + quad.rect.height);
}

// Only the position takes the offset; the size is that of the quads. Call it only when hasQuads is
// true, as the bounds are still inverted before that.
Rect TextLine::movedBounds() const {
    return Rect(minX + offset.x, minY + offset.y, maxX - minX, maxY - minY);
}

}  // namespace kite
