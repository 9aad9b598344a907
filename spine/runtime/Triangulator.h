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

    Vector<int> _indices;
    Vector<int> _triangles;
    Vector<Vector<float>*> _polygons;
    Vector<Vector<float>*> _polygonPool;
};

}  // namespace spine
