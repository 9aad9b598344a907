#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Triangulator.h"
#include "spine/runtime/Vector.h"

namespace spine {

class ClippingAttachment;
class Slot;

// Clips the triangles of every slot from a clipping attachment's slot up to its end slot
// against the clipping polygon (convex parts of it, when it is concave).
class SkeletonClipping : public SpineObject {
public:
    SkeletonClipping();
    ~SkeletonClipping() override;

    // Starts clipping with the slot's clipping attachment; returns how many convex parts the
    // polygon has (0 when it has fewer than three distinct corners: everything is clipped away).
    size_t clipStart(Slot& slot, ClippingAttachment* clip);
    void clipEnd(Slot& slot);
    void clipEnd();
    bool isClipping() const { return _clipAttachment != nullptr; }
    // How many times a clipping polygon was triangulated: a polygon that only moves, turns or
    // scales with its bones keeps its triangles.
    size_t getTriangulationCount() const { return _triangulations; }

    // Vertices and UVs at `stride` floats per vertex; results in the clipped lists (x, y and
    // u, v pairs, triangle indexes).
    void clipTriangles(float* vertices, unsigned short* triangles, size_t trianglesLength, float* uvs, size_t stride);
    void clipTriangles(Vector<float>& vertices, Vector<unsigned short>& triangles, Vector<float>& uvs, size_t stride);

    Vector<float>& getClippedVertices() { return _clippedVertices; }
    Vector<unsigned short>& getClippedTriangles() { return _clippedTriangles; }
    Vector<float>& getClippedUVs() { return _clippedUVs; }

private:
    // Clips the triangle by one convex polygon; false when the triangle is wholly inside
    // (output untouched), true otherwise with what is left in `output` (maybe nothing).
    bool clip(float x1, float y1, float x2, float y2, float x3, float y3, Vector<float>& area, Vector<float>& output);

    // Whether the polygon is the triangulated one mapped by one affine transform (within
    // rounding): its triangles then still cover it.
    bool hasTriangulatedShape() const;
    void keepTriangulatedShape();

    Triangulator _triangulator;
    Vector<float> _clippingPolygon;
    Vector<float> _triangulatedShape;
    Vector<int> _triangulatedTriangles;
    // Three corners of the triangulated shape far apart, which fix the transform.
    int _shapeCorners[3] = {0, 0, 0};
    size_t _triangulations = 0;
    Vector<float> _clipOutput;
    Vector<float> _scratch;
    Vector<float> _clippedVertices;
    Vector<unsigned short> _clippedTriangles;
    Vector<float> _clippedUVs;
    Vector<Vector<float>*>* _clippingPolygons;
    ClippingAttachment* _clipAttachment;
};

}  // namespace spine
