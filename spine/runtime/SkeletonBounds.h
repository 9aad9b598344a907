#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

class BoundingBoxAttachment;
class Polygon;
class Skeleton;

// The world polygons of a skeleton's visible bounding boxes, their box and hit tests.
class SkeletonBounds : public SpineObject {
public:
    SkeletonBounds();
    ~SkeletonBounds() override;

    // Collects the polygons; with updateAabb the box around them as well (else it is empty).
    void update(Skeleton& skeleton, bool updateAabb);

    bool aabbContainsPoint(float x, float y);
    bool aabbIntersectsSegment(float x1, float y1, float x2, float y2);
    bool aabbIntersectsSkeleton(SkeletonBounds& bounds);
    bool containsPoint(Polygon* polygon, float x, float y);
    BoundingBoxAttachment* containsPoint(float x, float y);
    BoundingBoxAttachment* intersectsSegment(float x1, float y1, float x2, float y2);
    bool intersectsSegment(Polygon* polygon, float x1, float y1, float x2, float y2);
    Polygon* getPolygon(BoundingBoxAttachment* attachment);
    Vector<Polygon*>& getPolygons() { return _polygons; }
    Vector<BoundingBoxAttachment*>& getBoundingBoxes() { return _boundingBoxes; }

    float getMinX() const { return _minX; }
    float getMinY() const { return _minY; }
    float getMaxX() const { return _maxX; }
    float getMaxY() const { return _maxY; }
    float getWidth() const { return _maxX - _minX; }
    float getHeight() const { return _maxY - _minY; }

private:
    Vector<Polygon*> _polygonPool;
    Vector<BoundingBoxAttachment*> _boundingBoxes;
    Vector<Polygon*> _polygons;
    float _minX, _minY, _maxX, _maxY;
};

}  // namespace spine
