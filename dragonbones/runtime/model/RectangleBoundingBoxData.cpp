/*
 * Tests points and segments against an axis-aligned rectangle. Each of the four edges is solved
 * for its position t along the segment, and SegmentHits keeps the nearest and farthest. The
 * members turn the full size into half extents around the origin.
 */
#include "dragonbones/runtime/model/RectangleBoundingBoxData.h"

#include "dragonbones/runtime/geom/Transform.h"
#include "dragonbones/runtime/model/SegmentHits.h"

namespace dragonBones {

int RectangleBoundingBoxData::rectangleIntersectsSegment(float xA, float yA, float xB, float yB, float xMin,
                                                         float yMin, float xMax, float yMax, Point* pointA,
                                                         Point* pointB, Point* normalRadians) {
    // An end on an edge crosses it, so only ends strictly inside leave the outline alone.
    auto inside = [&](float x, float y) { return x > xMin && x < xMax && y > yMin && y < yMax; };
    if (inside(xA, yA) && inside(xB, yB)) return -1;
    SegmentHits hits(xA, yA, xB, yB);
    const float dx = xB - xA;
    const float dy = yB - yA;
    auto crossX = [&](float x, float normal) {
        // A vertical segment never crosses a vertical edge at one point, and dividing by dx would
        // fail.
        if (dx == 0.0f) return;
        const float t = (x - xA) / dx;
        const float y = yA + dy * t;
        // Corners count here but not in crossY, so a hit on one is added once. In a box from (-2,
        // -1) to (2, 1), the segment (-4, -3) to (0, 1) meets (-2, -1) at t = 0.5 and only this
        // test accepts it.
        if (t >= 0.0f && t <= 1.0f && y >= yMin && y <= yMax) hits.add(t, normal);
    };
    auto crossY = [&](float y, float normal) {
        if (dy == 0.0f) return;
        const float t = (y - yA) / dy;
        const float x = xA + dx * t;
        if (t >= 0.0f && t <= 1.0f && x > xMin && x < xMax) hits.add(t, normal);
    };
    // The angles point outwards: pi for the xMin edge, 0 for xMax, and minus or plus a quarter
    // turn for yMin and yMax.
    crossX(xMin, Transform::PI);
    crossX(xMax, 0.0f);
    crossY(yMin, -Transform::PI_H);
    crossY(yMax, Transform::PI_H);
    return hits.report(pointA, pointB, normalRadians);
}

bool RectangleBoundingBoxData::containsPoint(float pX, float pY) {
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    // Points on the edges count as inside.
    return pX >= -halfWidth && pX <= halfWidth && pY >= -halfHeight && pY <= halfHeight;
}

int RectangleBoundingBoxData::intersectsSegment(float xA, float yA, float xB, float yB, Point* pointA,
                                                Point* pointB, Point* normalRadians) {
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    return rectangleIntersectsSegment(xA, yA, xB, yB, -halfWidth, -halfHeight, halfWidth, halfHeight, pointA,
                                      pointB, normalRadians);
}

}  // namespace dragonBones
