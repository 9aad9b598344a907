/*
 * Cuts textured triangles down to the inside of a clipping polygon. clipStart puts the polygon
 * into world space, splits it into convex parts and holds these until clipEnd; in between,
 * clipTriangles runs triangles against the parts and builds new positions, UVs and indexes in the
 * clipped lists. The triangulation outlives clipEnd and is used again while the polygon is an
 * affine image of the one it was made from. A start is ignored while another is active, and
 * clipTriangles leaves empty lists when no clip is active.
 */
#include "spine/runtime/SkeletonClipping.h"

#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"

namespace spine {

namespace {

// The sign of the shoelace sum, which is twice the signed area: the square (0,0) (1,0) (1,1) (0,1)
// sums to 2, and the same corners in reverse to -2. clip multiplies its side tests by it, so that
// inside is positive for either winding.
float orientationOf(const Vector<float>& polygon) {
    float area = 0;
    size_t n = polygon.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        area += polygon[j * 2] * polygon[i * 2 + 1] - polygon[i * 2] * polygon[j * 2 + 1];
    return MathUtil::sign(area);
}

}  // namespace

SkeletonClipping::SkeletonClipping() : _clippingPolygons(nullptr), _clipAttachment(nullptr) {}

SkeletonClipping::~SkeletonClipping() = default;

size_t SkeletonClipping::clipStart(Slot& slot, ClippingAttachment* clip) {
    // A clip that begins while another is active is dropped, so the first keeps its polygon up to
    // its own end slot.
    if (_clipAttachment || !clip) return 0;
    _clipAttachment = clip;
    // Counts floats, two for each corner.
    size_t n = clip->getWorldVerticesLength();
    _clippingPolygon.setSize(n, 0);
    clip->computeWorldVertices(slot, 0, n, _clippingPolygon, 0, 2);
    // Triangulating costs far more than checking that the shape is the one triangulated.
    if (!hasTriangulatedShape()) {
        _triangulatedTriangles.clearAndAddAll(_triangulator.triangulate(_clippingPolygon));
        keepTriangulatedShape();
        ++_triangulations;
    }
    // Runs on every start, even with kept triangles: those are only corner indexes, while the
    // parts hold coordinates that move with the bones.
    _clippingPolygons = &_triangulator.decompose(_clippingPolygon, _triangulatedTriangles);
    return _clippingPolygons->size();
}

// Copies the polygon and picks the two corners that, with corner 0, fix a transform: the one
// farthest from corner 0, then the one farthest from the line through both. A wide triangle keeps
// the later division by its determinant accurate. For (0,0) (4,0) (4,2) (0,2) this picks corner 2,
// at squared distance 20, then corner 1.
void SkeletonClipping::keepTriangulatedShape() {
    _triangulatedShape.clearAndAddAll(_clippingPolygon);
    const float* v = _triangulatedShape.buffer();
    size_t n = _triangulatedShape.size() / 2;
    size_t far = 0, farther = 0;
    // Below any distance, so corner 0 itself is taken first and the index is valid even when all
    // corners coincide.
    float best = -1;
    for (size_t i = 0; i < n; ++i) {
        float dx = v[i * 2] - v[0], dy = v[i * 2 + 1] - v[1], d = dx * dx + dy * dy;
        if (d > best) best = d, far = i;
    }
    best = -1;
    for (size_t i = 0; i < n; ++i) {
        float d = MathUtil::abs((v[far * 2] - v[0]) * (v[i * 2 + 1] - v[1]) - (v[far * 2 + 1] - v[1]) * (v[i * 2] - v[0]));
        if (d > best) best = d, farther = i;
    }
    _shapeCorners[1] = (int)far;
    _shapeCorners[2] = (int)farther;
}

// Solves the matrix M from the two stored corners and then checks that it takes every corner to
// its new place. Before the first triangulation the kept shape is empty, so the sizes differ and
// the answer is false.
bool SkeletonClipping::hasTriangulatedShape() const {
    size_t n = _clippingPolygon.size() / 2;
    if (n < 3 || _triangulatedShape.size() != _clippingPolygon.size()) return false;
    const float *p = _triangulatedShape.buffer(), *q = _clippingPolygon.buffer();
    int a = _shapeCorners[1], b = _shapeCorners[2];
    // The transform taking the old corners 0, a, b to the new ones: q = q0 + M (p - p0).
    float pax = p[a * 2] - p[0], pay = p[a * 2 + 1] - p[1], pbx = p[b * 2] - p[0], pby = p[b * 2 + 1] - p[1];
    float qax = q[a * 2] - q[0], qay = q[a * 2 + 1] - q[1], qbx = q[b * 2] - q[0], qby = q[b * 2 + 1] - q[1];
    float det = pax * pby - pbx * pay;
    float extent = MathUtil::max(MathUtil::abs(pax) + MathUtil::abs(pay), MathUtil::abs(qax) + MathUtil::abs(qay));
    // The determinant is an area, so it is compared with the extent squared: at an extent of 100
    // it must exceed 0.01. The negated comparison also turns NaN into a new triangulation.
    if (!(MathUtil::abs(det) > 1e-6f * extent * extent)) return false;
    float m00 = (qax * pby - qbx * pay) / det, m01 = (qbx * pax - qax * pbx) / det;
    float m10 = (qay * pby - qby * pay) / det, m11 = (qby * pax - qay * pbx) / det;
    if (!(MathUtil::abs(m00 * m11 - m01 * m10) > 1e-6f)) return false;  // flattened: triangulate anew
    float tolerance = 1e-4f * MathUtil::max(extent, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        float dx = p[i * 2] - p[0], dy = p[i * 2 + 1] - p[1];
        float x = q[0] + m00 * dx + m01 * dy, y = q[1] + m10 * dx + m11 * dy;
        if (!(MathUtil::abs(x - q[i * 2]) <= tolerance && MathUtil::abs(y - q[i * 2 + 1]) <= tolerance)) return false;
    }
    return true;
}

void SkeletonClipping::clipEnd(Slot& slot) {
    if (_clipAttachment && _clipAttachment->getEndSlot() == &slot.getData()) clipEnd();
}

// Empties the lists the getters hand out, so their contents must be used before this call.
void SkeletonClipping::clipEnd() {
    if (!_clipAttachment) return;
    _clipAttachment = nullptr;
    _clippingPolygons = nullptr;
    _clippedVertices.clear();
    _clippedUVs.clear();
    _clippedTriangles.clear();
    _clippingPolygon.clear();
}

void SkeletonClipping::clipTriangles(Vector<float>& vertices, Vector<unsigned short>& triangles, Vector<float>& uvs,
                                     size_t stride) {
    clipTriangles(vertices.buffer(), triangles.buffer(), triangles.size(), uvs.buffer(), stride);
}

void SkeletonClipping::clipTriangles(float* vertices, unsigned short* triangles, size_t trianglesLength, float* uvs,
                                     size_t stride) {
    _clippedVertices.clear();
    _clippedUVs.clear();
    _clippedTriangles.clear();
    if (!_clippingPolygons) return;
    Vector<Vector<float>*>& polygons = *_clippingPolygons;
    size_t index = 0;
    for (size_t i = 0; i + 2 < trianglesLength; i += 3) {
        // One offset serves both arrays, so positions and UVs need the same stride: index 5 at
        // stride 8 reads floats 40 and 41 of each.
        size_t o1 = triangles[i] * stride, o2 = triangles[i + 1] * stride, o3 = triangles[i + 2] * stride;
        float x1 = vertices[o1], y1 = vertices[o1 + 1], u1 = uvs[o1], v1 = uvs[o1 + 1];
        float x2 = vertices[o2], y2 = vertices[o2 + 1], u2 = uvs[o2], v2 = uvs[o2 + 1];
        float x3 = vertices[o3], y3 = vertices[o3 + 1], u3 = uvs[o3], v3 = uvs[o3 + 1];
        for (size_t p = 0; p < polygons.size(); ++p) {
            if (!clip(x1, y1, x2, y2, x3, y3, *polygons[p], _clipOutput)) {
                // Wholly inside one convex part: the triangle stays as it is.
                float keep[6] = {x1, y1, x2, y2, x3, y3};
                float keepUV[6] = {u1, v1, u2, v2, u3, v3};
                for (int k = 0; k < 6; ++k) {
                    _clippedVertices.add(keep[k]);
                    _clippedUVs.add(keepUV[k]);
                }
                for (int k = 0; k < 3; ++k) _clippedTriangles.add((unsigned short)(index + k));
                index += 3;
                break;
            }
            size_t count = _clipOutput.size() / 2;
            // Fewer than three corners enclose no area, so this part adds nothing.
            if (count < 3) continue;
            float d = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
            // A triangle without area gets a = b = 0 and c = 1, so its points take the UV of the
            // third corner instead of dividing by zero.
            float inverse = d != 0 ? 1 / d : 0;
            for (size_t k = 0; k < count; ++k) {
                float x = _clipOutput[k * 2], y = _clipOutput[k * 2 + 1];
                float a = ((y2 - y3) * (x - x3) + (x3 - x2) * (y - y3)) * inverse;
                float b = ((y3 - y1) * (x - x3) + (x1 - x3) * (y - y3)) * inverse;
                float c = 1 - a - b;
                _clippedVertices.add(x);
                _clippedVertices.add(y);
                _clippedUVs.add(u1 * a + u2 * b + u3 * c);
                _clippedUVs.add(v1 * a + v2 * b + v3 * c);
            }
            // A fan from the first corner is enough because a triangle cut by a convex part stays
            // convex: five corners give (0,1,2), (0,2,3) and (0,3,4).
            for (size_t k = 1; k + 1 < count; ++k) {
                _clippedTriangles.add((unsigned short)index);
                _clippedTriangles.add((unsigned short)(index + k));
                _clippedTriangles.add((unsigned short)(index + k + 1));
            }
            index += count;
        }
    }
}

// Sutherland-Hodgman: the triangle is cut by each edge of the convex part in turn.
bool SkeletonClipping::clip(float x1, float y1, float x2, float y2, float x3, float y3, Vector<float>& area,
                            Vector<float>& output) {
    float orientation = orientationOf(area);
    // The two lists swap roles after each edge, as the result of one cut is the input of the next.
    Vector<float>* input = &_scratch;
    Vector<float>* result = &output;
    input->clear();
    float corners[6] = {x1, y1, x2, y2, x3, y3};
    for (int k = 0; k < 6; ++k) input->add(corners[k]);
    bool clipped = false;
    size_t n = area.size() / 2;
    for (size_t e = 0; e < n; ++e) {
        float ex1 = area[e * 2], ey1 = area[e * 2 + 1];
        float ex2 = area[((e + 1) % n) * 2], ey2 = area[((e + 1) % n) * 2 + 1];
        float dx = ex2 - ex1, dy = ey2 - ey1;
        result->clear();
        size_t count = input->size() / 2;
        for (size_t i = 0; i < count; ++i) {
            float px = (*input)[i * 2], py = (*input)[i * 2 + 1];
            float qx = (*input)[((i + 1) % count) * 2], qy = (*input)[((i + 1) % count) * 2 + 1];
            // The cross product of the edge and the offset to the point: positive inside, zero on
            // the edge, which counts as inside.
            float sideP = (dx * (py - ey1) - dy * (px - ex1)) * orientation;
            float sideQ = (dx * (qy - ey1) - dy * (qx - ex1)) * orientation;
            if (sideP >= 0) {
                result->add(px);
                result->add(py);
            }
            if ((sideP >= 0) != (sideQ >= 0)) {
                // The crossing's share of the way from p to q: sides 3 and -1 give 0.75. The signs
                // differ here, so the divisor is not zero.
                float t = sideP / (sideP - sideQ);
                result->add(px + (qx - px) * t);
                result->add(py + (qy - py) * t);
                clipped = true;
            } else if (sideP < 0) {
                clipped = true;
            }
        }
        Vector<float>* swap = input;
        input = result;
        result = swap;
        if (input->size() == 0) break;
    }
    // After an even number of cuts the result sits in the scratch list and has to be copied over.
    if (input != &output) output.clearAndAddAll(*input);
    return clipped;
}

}  // namespace spine
