#include "spine/runtime/Triangulator.h"

#include <cmath>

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
    cutEars(v, MathUtil::sign(signedArea(v, count)));
    return _triangles;
}

void Triangulator::cutEars(const float* v, float orientation) {
    int corners = (int)_indices.size();
    _previous.setSize(corners, 0);
    _next.setSize(corners, 0);
    _reflex.setSize(corners, 0);
    _ear.setSize(corners, 0);
    for (int k = 0; k < corners; ++k) {
        _previous[k] = (k + corners - 1) % corners;
        _next[k] = (k + 1) % corners;
    }
    for (int k = 0; k < corners; ++k)
        _reflex[k] = !isConvexCorner(v, _indices[_previous[k]], _indices[k], _indices[_next[k]], orientation);
    buildReflexGrid(v);
    for (int k = 0; k < corners; ++k) _ear[k] = isEar(v, k, orientation);
    int left = corners, cursor = 0;
    bool cutSinceAsked = false;
    while (left > 3) {
        int ear = findEar(cursor, left);
        if (ear < 0 && cutSinceAsked) {
            // A cut far away can free an ear the kept flags do not show: ask every corner again,
            // once per ear cut, so a polygon without ears costs no more than one with them.
            for (int k = cursor, i = 0; i < left; ++i, k = _next[k]) _ear[k] = isEar(v, k, orientation);
            ear = findEar(cursor, left);
            cutSinceAsked = false;
        }
        // A polygon with no ear (self-touching, or collinear corners) loses a corner anyway,
        // so the loop always ends.
        int cut = ear >= 0 ? ear : cursor, previous = _previous[cut], next = _next[cut];
        if (ear >= 0) {
            cutSinceAsked = true;
            _triangles.add(_indices[previous]);
            _triangles.add(_indices[cut]);
            _triangles.add(_indices[next]);
        }
        unlink(cut);
        --left;
        refreshCorner(v, previous, orientation);
        refreshCorner(v, next, orientation);
        cursor = next;
    }
    int second = _next[cursor];
    _triangles.add(_indices[cursor]);
    _triangles.add(_indices[second]);
    _triangles.add(_indices[_next[second]]);
}

namespace {

// The grid cell of a coordinate, from 0 to cells - 1 (NaN gives 0).
int cellOf(float value, float origin, float size, int cells) {
    float cell = (value - origin) / size;
    if (!(cell >= 0)) return 0;
    return cell >= (float)cells ? cells - 1 : (int)cell;
}

}  // namespace

void Triangulator::buildReflexGrid(const float* v) {
    int corners = (int)_indices.size(), reflexCount = 0;
    float minX = v[_indices[0] * 2], minY = v[_indices[0] * 2 + 1], maxX = minX, maxY = minY;
    for (int k = 0; k < corners; ++k) {
        float x = v[_indices[k] * 2], y = v[_indices[k] * 2 + 1];
        minX = MathUtil::min(minX, x);
        minY = MathUtil::min(minY, y);
        maxX = MathUtil::max(maxX, x);
        maxY = MathUtil::max(maxY, y);
        reflexCount += _reflex[k];
    }
    // About one reflex corner a cell; a box that is not finite gets one cell.
    int side = 1;
    while (side * side < reflexCount && side < 256) ++side;
    bool finite = maxX - minX < INFINITY && maxY - minY < INFINITY;
    _columns = _rows = finite ? side : 1;
    _gridX = minX;
    _gridY = minY;
    _cellWidth = finite && maxX > minX ? (maxX - minX) / (float)_columns : 1;
    _cellHeight = finite && maxY > minY ? (maxY - minY) / (float)_rows : 1;
    int cells = _columns * _rows;
    _cellStart.setSize(cells + 1, 0);
    for (int i = 0; i <= cells; ++i) _cellStart[i] = 0;
    auto cellOfCorner = [&](int k) {
        return cellOf(v[_indices[k] * 2 + 1], _gridY, _cellHeight, _rows) * _columns +
               cellOf(v[_indices[k] * 2], _gridX, _cellWidth, _columns);
    };
    for (int k = 0; k < corners; ++k)
        if (_reflex[k]) ++_cellStart[cellOfCorner(k) + 1];
    for (int c = 0; c < cells; ++c) _cellStart[c + 1] += _cellStart[c];
    _cellCorners.setSize(reflexCount, 0);
    // Filled from each cell's end down, so _cellStart ends as the cells' starts.
    for (int c = cells; c > 0; --c) _cellStart[c] = _cellStart[c - 1];
    _cellStart[0] = 0;
    for (int k = 0; k < corners; ++k)
        if (_reflex[k]) _cellCorners[_cellStart[cellOfCorner(k) + 1]++] = k;
}

// A convex corner whose triangle with its neighbours holds no reflex corner (a corner on its
// edge counts as inside) is an ear of a simple polygon.
bool Triangulator::isEar(const float* v, int corner, float orientation) const {
    if (_reflex[corner]) return false;
    int previous = _previous[corner], next = _next[corner];
    int a = _indices[previous], b = _indices[corner], c = _indices[next];
    float minX = MathUtil::min(v[a * 2], MathUtil::min(v[b * 2], v[c * 2]));
    float maxX = MathUtil::max(v[a * 2], MathUtil::max(v[b * 2], v[c * 2]));
    float minY = MathUtil::min(v[a * 2 + 1], MathUtil::min(v[b * 2 + 1], v[c * 2 + 1]));
    float maxY = MathUtil::max(v[a * 2 + 1], MathUtil::max(v[b * 2 + 1], v[c * 2 + 1]));
    int column0 = cellOf(minX, _gridX, _cellWidth, _columns), column1 = cellOf(maxX, _gridX, _cellWidth, _columns);
    int row0 = cellOf(minY, _gridY, _cellHeight, _rows), row1 = cellOf(maxY, _gridY, _cellHeight, _rows);
    for (int row = row0; row <= row1; ++row) {
        for (int column = column0; column <= column1; ++column) {
            int cell = row * _columns + column;
            for (int i = _cellStart[cell]; i < _cellStart[cell + 1]; ++i) {
                int other = _cellCorners[i];
                if (!_reflex[other] || other == previous || other == corner || other == next) continue;
                if (inside(v, a, b, c, _indices[other], orientation)) return false;
            }
        }
    }
    return true;
}

// A cut changes only its neighbours' corners: cutting an ear may turn a reflex one convex,
// never a convex one reflex (a forced cut may, and that corner then blocks no ear).
void Triangulator::refreshCorner(const float* v, int corner, float orientation) {
    _reflex[corner] =
        !isConvexCorner(v, _indices[_previous[corner]], _indices[corner], _indices[_next[corner]], orientation);
    _ear[corner] = isEar(v, corner, orientation);
}

void Triangulator::unlink(int corner) {
    _next[_previous[corner]] = _next[corner];
    _previous[_next[corner]] = _previous[corner];
    _reflex[corner] = 0;  // off the ring: it blocks no ear any more
    _ear[corner] = 0;
}

int Triangulator::findEar(int from, int left) const {
    for (int k = from, i = 0; i < left; ++i, k = _next[k])
        if (_ear[k]) return k;
    return -1;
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
