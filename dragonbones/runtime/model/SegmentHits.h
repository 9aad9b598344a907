#pragma once

#include <cmath>

#include "dragonbones/runtime/geom/Point.h"

namespace dragonBones {

// Collects where a segment crosses an outline, ordered by distance from its start, and
// hands out the nearest and farthest crossing with the outline's normal there.
class SegmentHits {
public:
    SegmentHits(float xA, float yA, float xB, float yB) : _xA(xA), _yA(yA), _xB(xB), _yB(yB) {}

    // t: position along the segment (0 at A, 1 at B); normal: outline normal angle.
    void add(float t, float normal);
    int count() const { return _count; }
    int report(Point* pointA, Point* pointB, Point* normalRadians) const;

private:
    float _xA, _yA, _xB, _yB;
    int _count = 0;
    float _nearT = 0.0f, _nearNormal = 0.0f;
    float _farT = 0.0f, _farNormal = 0.0f;
};

}  // namespace dragonBones
