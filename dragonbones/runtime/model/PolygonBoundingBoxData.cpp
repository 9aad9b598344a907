/*
 * Tests points and segments against a polygon stored as a flat list of x, y pairs. Segments are
 * intersected with each edge in turn, and points use the even-odd rule after a quick check against
 * the bounds.
 */
#include "dragonbones/runtime/model/PolygonBoundingBoxData.h"

#include <cmath>

#include "dragonbones/runtime/model/SegmentHits.h"
#include "dragonbones/runtime/model/WeightData.h"

namespace dragonBones {

int PolygonBoundingBoxData::polygonIntersectsSegment(float xA, float yA, float xB, float yB,
                                                     const std::vector<float>& vertices, Point* pointA,
                                                     Point* pointB, Point* normalRadians) {
    SegmentHits hits(xA, yA, xB, yB);
    const std::size_t count = vertices.size() / 2;
    const float dx = xB - xA, dy = yB - yA;
    for (std::size_t i = 0; i < count; ++i) {
        const float x1 = vertices[i * 2], y1 = vertices[i * 2 + 1];
        // Wraps from the last vertex to the first, which closes the outline.
        const std::size_t next = (i + 1) % count;
        const float x2 = vertices[next * 2], y2 = vertices[next * 2 + 1];
        const float ex = x2 - x1, ey = y2 - y1;
        const float denominator = dx * ey - dy * ex;
        // Zero means the edge is parallel to the segment or one of them has no length, so there is
        // no single crossing.
        if (denominator == 0.0f) continue;
        const float t = ((x1 - xA) * ey - (y1 - yA) * ex) / denominator;
        const float u = ((x1 - xA) * dy - (y1 - yA) * dx) / denominator;
        // u stops short of 1 so that a vertex shared by two edges belongs only to the edge
        // starting there.
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u < 1.0f) {
            // This is the edge turned by a quarter, so the vertex order decides which side the
            // normal faces.
            hits.add(t, std::atan2(-ex, ey));
        }
    }
    return hits.report(pointA, pointB, normalRadians);
}

bool PolygonBoundingBoxData::containsPoint(float pX, float pY) {
    // The bounds must match the vertices, or points inside the polygon are rejected here.
    if (pX < x || pX > x + width || pY < y || pY > y + height) {
        return false;
    }
    bool inside = false;
    const std::size_t count = vertices.size() / 2;
    // With no vertices j wraps to a huge value, but the loop never runs and the result is false.
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const float yI = vertices[i * 2 + 1], yJ = vertices[j * 2 + 1];
        // The uneven comparison counts a shared vertex once, and it guarantees yI and yJ differ
        // before the division below.
        if ((yI > pY) != (yJ > pY)) {
            const float xI = vertices[i * 2], xJ = vertices[j * 2];
            if (pX < (xJ - xI) * (pY - yI) / (yJ - yI) + xI) {
                inside = !inside;
            }
        }
    }
    return inside;
}

int PolygonBoundingBoxData::intersectsSegment(float xA, float yA, float xB, float yB, Point* pointA, Point* pointB,
                                              Point* normalRadians) {
    return polygonIntersectsSegment(xA, yA, xB, yB, vertices, pointA, pointB, normalRadians);
}

void PolygonBoundingBoxData::clearObject() {
    BoundingBoxData::clearObject();
    if (weight) {
        weight->returnToPool();
    }
    type = BoundingBoxType::Polygon;
    x = y = 0.0f;
    vertices.clear();
    weight = nullptr;
}

}  // namespace dragonBones
