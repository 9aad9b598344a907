/*
 * Tests points and segments against an ellipse by dividing coordinates by the half extents, which
 * turns it into a unit circle. Segment crossings are then the roots of a quadratic, collected in
 * SegmentHits.
 */
#include "dragonbones/runtime/model/EllipseBoundingBoxData.h"

#include <cmath>

#include "dragonbones/runtime/model/SegmentHits.h"

namespace dragonBones {

int EllipseBoundingBoxData::ellipseIntersectsSegment(float xA, float yA, float xB, float yB, float xC, float yC,
                                                     float widthH, float heightH, Point* pointA, Point* pointB,
                                                     Point* normalRadians) {
    SegmentHits hits(xA, yA, xB, yB);
    if (widthH <= 0.0f || heightH <= 0.0f) {
        return 0;
    }
    // In the unit circle's space the ellipse is x^2 + y^2 = 1.
    const float ax = (xA - xC) / widthH, ay = (yA - yC) / heightH;
    // Scaling both ends alike leaves t unchanged, so a root found here also places the hit on the
    // original segment.
    const float dx = (xB - xA) / widthH, dy = (yB - yA) / heightH;
    const float a = dx * dx + dy * dy;
    const float b = 2.0f * (ax * dx + ay * dy);
    const float c = ax * ax + ay * ay - 1.0f;
    const float discriminant = b * b - 4.0f * a * c;
    // A zero a means both ends coincide, and a negative discriminant means the line misses the
    // ellipse.
    if (a == 0.0f || discriminant < 0.0f) {
        return 0;
    }
    const float root = std::sqrt(discriminant);
    // With half extents 2 and 1, a segment from (-4, 0) to (4, 0) gives a = 16, b = -16, c = 3 and
    // root = 8, so t is 0.25 and 0.75, at x = -2 and 2.
    const float roots[2] = {(-b - root) / (2.0f * a), (-b + root) / (2.0f * a)};
    // A tangent line has two equal roots and counts once.
    for (int i = 0; i < (root == 0.0f ? 1 : 2); ++i) {
        const float t = roots[i];
        if (t < 0.0f || t > 1.0f) continue;
        const float ux = ax + dx * t, uy = ay + dy * t;
        // Dividing by the half extents again gives the ellipse's gradient, which is its normal;
        // the circle's own angle would be wrong unless both extents match.
        hits.add(t, std::atan2(uy / heightH, ux / widthH));
    }
    return hits.report(pointA, pointB, normalRadians);
}

bool EllipseBoundingBoxData::containsPoint(float pX, float pY) {
    const float widthH = width * 0.5f;
    const float heightH = height * 0.5f;
    if (widthH <= 0.0f || heightH <= 0.0f) {
        return false;
    }
    const float x = pX / widthH, y = pY / heightH;
    return x * x + y * y <= 1.0f;
}

int EllipseBoundingBoxData::intersectsSegment(float xA, float yA, float xB, float yB, Point* pointA, Point* pointB,
                                              Point* normalRadians) {
    return ellipseIntersectsSegment(xA, yA, xB, yB, 0.0f, 0.0f, width * 0.5f, height * 0.5f, pointA, pointB,
                                    normalRadians);
}

}  // namespace dragonBones
