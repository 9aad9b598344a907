#pragma once

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

// Splits a simple polygon (x, y pairs) into triangles by ear clipping, and groups those
// into convex polygons for clipping.
class Triangulator : public SpineObject {
public:
    Triangulator();
    ~Triangulator() override;

    // Triangle corner indexes into the polygon; empty when it has fewer than three corners
    // that are not on one spot.
    Vector<int>& triangulate(Vector<float>& vertices);
    // Convex polygons (closed lists of x, y pairs) covering the triangulated polygon.
    Vector<Vector<float>*>& decompose(Vector<float>& vertices, Vector<int>& triangles);

private:
    static bool isConvexCorner(const float* v, int previous, int current, int next, float orientation);
    static bool inside(const float* v, int a, int b, int c, int p, float orientation);
    void clearPolygons();
    // Ear clipping over a ring of the corners left: each corner keeps whether it is an ear,
    // and a cut asks again only of its two neighbours (in a simple polygon no other corner's
    // answer changes), so a polygon of n corners is cut in O(n^2); all corners are asked
    // again only when the kept answers show no ear. Whether an ear holds a corner inside is
    // asked only of the reflex corners in the grid cells its box covers.
    void cutEars(const float* v, float orientation);
    void buildReflexGrid(const float* v);
    bool isEar(const float* v, int corner, float orientation) const;
    void refreshCorner(const float* v, int corner, float orientation);
    void unlink(int corner);
    int findEar(int from, int left) const;

    Vector<int> _indices;
    Vector<int> _triangles;
    Vector<Vector<float>*> _polygons;
    Vector<Vector<float>*> _polygonPool;
    // Per corner of _indices: ring neighbours, reflex and ear flags.
    Vector<int> _previous, _next, _reflex, _ear;
    // Reflex corners by grid cell: cell c holds _cellCorners[_cellStart[c] .. _cellStart[c + 1]).
    Vector<int> _cellStart, _cellCorners;
    int _columns = 0, _rows = 0;
    float _gridX = 0, _gridY = 0, _cellWidth = 1, _cellHeight = 1;
};

}  // namespace spine
