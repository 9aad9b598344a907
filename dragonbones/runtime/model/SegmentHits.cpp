/*
 * Tracks the extreme crossings without storing a list, so callers may add them in any order.
 */
#include "dragonbones/runtime/model/SegmentHits.h"

namespace dragonBones {

void SegmentHits::add(float t, float normal) {
    // On equal t the first normal stays, though the hit is still counted.
    if (_count == 0 || t < _nearT) {
        _nearT = t;
        _nearNormal = normal;
    }
    if (_count == 0 || t > _farT) {
        _farT = t;
        _farNormal = normal;
    }
    ++_count;
}

// With no hits the outputs are untouched; with one, both points are the same.
int SegmentHits::report(Point* pointA, Point* pointB, Point* normalRadians) const {
    if (_count == 0) {
        return 0;
    }
    if (pointA) {
        pointA->x = _xA + (_xB - _xA) * _nearT;
        pointA->y = _yA + (_yB - _yA) * _nearT;
    }
    if (pointB) {
        pointB->x = _xA + (_xB - _xA) * _farT;
        pointB->y = _yA + (_yB - _yA) * _farT;
    }
    if (normalRadians) {
        normalRadians->x = _nearNormal;
        normalRadians->y = _farNormal;
    }
    return _count;
}

}  // namespace dragonBones
