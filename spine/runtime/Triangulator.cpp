#include "spine/runtime/Triangulator.h"

#include "spine/runtime/MathUtil.h"

namespace spine {

namespace {

float cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

float signedArea(const float* v, int count) {
    float area = 0;
    for (int i = 0, j = count - 1; i < count; j = i++) area += v[j * 2] * v[i * 2 + 1] - v[i * 2] * v[j * 2 + 1];
    return area / 2;
}

}  // namespace

Triangulator::Triangulator() = default;

Triangulator::~Triangulator() {
    clearPolygons();
    for (size_t i = 0; i < _polygonPool.size(); ++i) delete _polygonPool[i];
}

void Triangulator::clearPolygons() {
    for (size_t i = 0; i < _polygons.size(); ++i) _polygonPool.add(_polygons[i]);
    _polygons.clear();
}

bool Triangulator::isConvexCorner(const float* v, int previous, int current, int next, float orientation) {
    return cross(v[previous * 2], v[previous * 2 + 1], v[current * 2], v[current * 2 + 1], v[next * 2], v[next * 2 + 1]) *
               orientation > 0;
}

bool Triangulator::inside(const float* v, int a, int b, int c, int p, float orientation) {
    float px = v[p * 2], py = v[p * 2 + 1];
    return cross(v[a * 2], v[a * 2 + 1], v[b * 2], v[b * 2 + 1], px, py) * orientation >= 0 &&
           cross(v[b * 2], v[b * 2 + 1], v[c * 2], v[c * 2 + 1], px, py) * orientation >= 0 &&
           cross(v[c * 2], v[c * 2 + 1], v[a * 2], v[a * 2 + 1], px, py) * orientation >= 0;
}

Vector<int>& Triangulator::triangulate(Vector<float>& vertices) {
    _triangles.clear();
    _indices.clear();
    int count = (int)(vertices.size() / 2);
    const float* v = vertices.buffer();
    // Corners on the same spot as the one before add nothing.
    for (int i = 0; i < count; ++i) {
        if (_indices.size() > 0) {
            int last = _indices[_indices.size() - 1];
            if (v[last * 2] == v[i * 2] && v[last * 2 + 1] == v[i * 2 + 1]) continue;
        }
        _indices.add(i);
    }
    if (_indices.size() > 1) {
        int first = _indices[0], last = _indices[_indices.size() - 1];
        if (v[first * 2] == v[last * 2] && v[first * 2 + 1] == v[last * 2 + 1]) _indices.removeAt(_indices.size() - 1);
    }
    if (_indices.size() < 3 || signedArea(v, count) == 0) return _triangles;
    float orientation = MathUtil::sign(signedArea(v, count));
    // Cut ears until a triangle is left; a polygon with no ear (self-touching, or collinear
    // corners) cuts its next corner anyway so the loop always ends.
    size_t guard = _indices.size() * _indices.size() + 8;
    while (_indices.size() > 3 && guard-- > 0) {
        size_t n = _indices.size();
        bool cut = false;
        for (size_t i = 0; i < n && !cut; ++i) {
            int previous = _indices[(i + n - 1) % n], current = _indices[i], next = _indices[(i + 1) % n];
            if (!isConvexCorner(v, previous, current, next, orientation)) continue;
            bool ear = true;
            for (size_t j = 0; j < n && ear; ++j) {
                int other = _indices[j];
                if (other == previous || other == current || other == next) continue;
                if (inside(v, previous, current, next, other, orientation)) ear = false;
            }
            if (!ear) continue;
            _triangles.add(previous);
            _triangles.add(current);
            _triangles.add(next);
            _indices.removeAt(i);
            cut = true;
        }
        if (!cut) _indices.removeAt(0);
    }
    if (_indices.size() == 3) {
        _triangles.add(_indices[0]);
        _triangles.add(_indices[1]);
        _triangles.add(_indices[2]);
    }
    return _triangles;
}

Vector<Vector<float>*>& Triangulator::decompose(Vector<float>& vertices, Vector<int>& triangles) {
    clearPolygons();
    const float* v = vertices.buffer();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        Vector<float>* polygon;
        if (_polygonPool.size() > 0) {
            polygon = _polygonPool[_polygonPool.size() - 1];
            _polygonPool.removeAt(_polygonPool.size() - 1);
        } else {
            polygon = new (__FILE__, __LINE__) Vector<float>();
        }
        polygon->clear();
        for (int k = 0; k < 3; ++k) {
            int index = triangles[t + k];
            polygon->add(v[index * 2]);
            polygon->add(v[index * 2 + 1]);
        }
        // Degenerate slivers cover nothing.
        if (signedArea(polygon->buffer(), 3) == 0) {
            _polygonPool.add(polygon);
            continue;
        }
        _polygons.add(polygon);
    }
    return _polygons;
}

}  // namespace spine
