/*
 * Collects the bounding box attachments in a skeleton's current pose as world-space polygons and
 * answers point and segment hit tests against them. A call to update fills two parallel lists, so
 * an attachment and its polygon share an index, and the queries then read that snapshot without
 * looking at the skeleton again. Later pose changes therefore show up only after another update.
 * The aabb methods test one rectangle around all polygons, while containsPoint and
 * intersectsSegment walk the polygons and return the attachment of the first hit in slot order.
 */
#include "spine/runtime/SkeletonBounds.h"

#include <cfloat>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Polygon.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"

namespace spine {

SkeletonBounds::SkeletonBounds() : _minX(0), _minY(0), _maxX(0), _maxY(0) {}

// Each polygon sits in either the pool or the active list, so deleting both frees it once. The
// attachments are only borrowed.
SkeletonBounds::~SkeletonBounds() {
    for (size_t i = 0; i < _polygonPool.size(); ++i) delete _polygonPool[i];
    for (size_t i = 0; i < _polygons.size(); ++i) delete _polygons[i];
}

void SkeletonBounds::update(Skeleton& skeleton, bool updateAabb) {
    // Last update's polygons return to the pool before the list is cleared; otherwise their
    // pointers would be lost.
    for (size_t i = 0; i < _polygons.size(); ++i) _polygonPool.add(_polygons[i]);
    _polygons.clear();
    _boundingBoxes.clear();
    Vector<Slot*>& slots = skeleton.getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot* slot = slots[i];
        if (!slot->getBone().isActive()) continue;
        // The cast gives null for an empty slot as well as for other attachment types.
        BoundingBoxAttachment* box = dynamic_cast<BoundingBoxAttachment*>(slot->getAttachment());
        if (!box) continue;
        _boundingBoxes.add(box);
        Polygon* polygon;
        if (_polygonPool.size() > 0) {
            polygon = _polygonPool[_polygonPool.size() - 1];
            _polygonPool.removeAt(_polygonPool.size() - 1);
        } else {
            polygon = new (__FILE__, __LINE__) Polygon();
        }
        _polygons.add(polygon);
        size_t count = box->getWorldVerticesLength();
        polygon->_count = (int)count;
        // The buffer only grows, so a reused polygon may hold stale floats past _count. Loops must
        // stop at _count, not at the vector's size.
        if (polygon->_vertices.size() < count) polygon->_vertices.setSize(count, 0);
        box->computeWorldVertices(*slot, polygon->_vertices.buffer());
    }
    // Without the rectangle the bounds collapse to zero, so the aabb tests can't serve as a
    // pre-check after such an update.
    if (!updateAabb) {
        _minX = _minY = _maxX = _maxY = 0;
        return;
    }
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (size_t i = 0; i < _polygons.size(); ++i) {
        Polygon* polygon = _polygons[i];
        for (int j = 0; j + 1 < polygon->_count; j += 2) {
            float x = polygon->_vertices[j], y = polygon->_vertices[j + 1];
            minX = MathUtil::min(minX, x);
            minY = MathUtil::min(minY, y);
            maxX = MathUtil::max(maxX, x);
            maxY = MathUtil::max(maxY, y);
        }
    }
    // With no polygons the inverted FLT_MAX start values would otherwise remain.
    if (_polygons.size() == 0) minX = minY = maxX = maxY = 0;
    _minX = minX;
    _minY = minY;
    _maxX = maxX;
    _maxY = maxY;
}

bool SkeletonBounds::aabbContainsPoint(float x, float y) {
    return x >= _minX && x <= _maxX && y >= _minY && y <= _maxY;
}

bool SkeletonBounds::aabbIntersectsSegment(float x1, float y1, float x2, float y2) {
    // Rejects a segment whose ends both lie on or beyond the same side.
    if ((x1 <= _minX && x2 <= _minX) || (y1 <= _minY && y2 <= _minY) || (x1 >= _maxX && x2 >= _maxX) ||
        (y1 >= _maxY && y2 >= _maxY))
        return false;
    float m = (y2 - y1) / (x2 - x1);
    float y = m * (_minX - x1) + y1;
    if (y > _minY && y < _maxY) return true;
    y = m * (_maxX - x1) + y1;
    if (y > _minY && y < _maxY) return true;
    float x = (_minY - y1) / m + x1;
    if (x > _minX && x < _maxX) return true;
    x = (_maxY - y1) / m + x1;
    return x > _minX && x < _maxX;
}

// Strict comparisons: boxes spanning 0 to 10 and 10 to 20 only touch, and don't intersect.
bool SkeletonBounds::aabbIntersectsSkeleton(SkeletonBounds& bounds) {
    return _minX < bounds._maxX && _maxX > bounds._minX && _minY < bounds._maxY && _maxY > bounds._minY;
}

// Even-odd rule: a point is inside when a ray from it crosses the edges an odd number of times.
bool SkeletonBounds::containsPoint(Polygon* polygon, float x, float y) {
    if (!polygon || polygon->_count < 6) return false;
    const Vector<float>& v = polygon->_vertices;
    int n = polygon->_count;
    int prevIndex = n - 2;
    bool inside = false;
    for (int ii = 0; ii < n; ii += 2) {
        float vertexY = v[ii + 1], prevY = v[prevIndex + 1];
        // Counting just one end as inclusive skips horizontal edges, which keeps the divisor below
        // nonzero, and counts a vertex shared by two edges consistently.
        if ((vertexY < y && prevY >= y) || (prevY < y && vertexY >= y)) {
            float vertexX = v[ii];
            if (vertexX + (y - vertexY) / (prevY - vertexY) * (v[prevIndex] - vertexX) < x) inside = !inside;
        }
        prevIndex = ii;
    }
    return inside;
}

BoundingBoxAttachment* SkeletonBounds::containsPoint(float x, float y) {
    for (size_t i = 0; i < _polygons.size(); ++i) {
        if (containsPoint(_polygons[i], x, y)) return _boundingBoxes[i];
    }
    return nullptr;
}

BoundingBoxAttachment* SkeletonBounds::intersectsSegment(float x1, float y1, float x2, float y2) {
    for (size_t i = 0; i < _polygons.size(); ++i) {
        if (intersectsSegment(_polygons[i], x1, y1, x2, y2)) return _boundingBoxes[i];
    }
    return nullptr;
}

bool SkeletonBounds::intersectsSegment(Polygon* polygon, float x1, float y1, float x2, float y2) {
    if (!polygon || polygon->_count < 4) return false;
    const Vector<float>& v = polygon->_vertices;
    int n = polygon->_count;
    float width12 = x1 - x2, height12 = y1 - y2;
    float det1 = x1 * y2 - y1 * x2;
    // Starting from the last vertex covers the closing edge.
    float x3 = v[n - 2], y3 = v[n - 1];
    for (int ii = 0; ii < n; ii += 2) {
        float x4 = v[ii], y4 = v[ii + 1];
        float det2 = x3 * y4 - y3 * x4;
        float width34 = x3 - x4, height34 = y3 - y4;
        float det3 = width12 * height34 - height12 * width34;
        // Crossing of the two infinite lines; the range checks then confine it to both segments.
        // Segment (0,5)-(10,5) and edge (4,0)-(4,10) give det3 = 100, x = 400 / 100 = 4 and y =
        // 500 / 100 = 5, a hit.
        float x = (det1 * width34 - width12 * det2) / det3;
        if (((x >= x3 && x <= x4) || (x >= x4 && x <= x3)) && ((x >= x1 && x <= x2) || (x >= x2 && x <= x1))) {
            float y = (det1 * height34 - height12 * det2) / det3;
            if (((y >= y3 && y <= y4) || (y >= y4 && y <= y3)) && ((y >= y1 && y <= y2) || (y >= y2 && y <= y1)))
                return true;
        }
        x3 = x4;
        y3 = y4;
    }
    return false;
}

// Null if the attachment wasn't collected by the last update. The next update recycles the
// polygon, so don't keep the pointer.
Polygon* SkeletonBounds::getPolygon(BoundingBoxAttachment* attachment) {
    int index = _boundingBoxes.indexOf(attachment);
    return index < 0 ? nullptr : _polygons[index];
}

}  // namespace spine
