#include "text-and-canvas/label/DistanceFieldTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kite {

namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;

}  // namespace

DistanceFieldTransform::DistanceFieldTransform(const std::vector<double>& image, int32_t width, int32_t height)
    : _image(image), _width(width), _height(height) {}

std::vector<double> DistanceFieldTransform::run() {
    if (_width <= 0 || _height <= 0 || _image.size() != static_cast<size_t>(_width) * _height) return {};
    nearestInRows();
    std::vector<double> distance(_image.size(), kFar);
    nearestInColumns(distance);
    return distance;
}

// For each pixel the nearest pixel with any ink in its own row, from a scan each way.
void DistanceFieldTransform::nearestInRows() {
    _rowSeedX.assign(_image.size(), -1);
    for (int32_t y = 0; y < _height; ++y) {
        const double* row = &_image[static_cast<size_t>(y) * _width];
        int32_t* seed = &_rowSeedX[static_cast<size_t>(y) * _width];
        int32_t last = -1;
        for (int32_t x = 0; x < _width; ++x) {
            if (row[x] > 0.0) last = x;
            seed[x] = last;
        }
        last = -1;
        for (int32_t x = _width - 1; x >= 0; --x) {
            if (row[x] > 0.0) last = x;
            if (last >= 0 && (seed[x] < 0 || last - x < x - seed[x])) seed[x] = last;
        }
    }
}

// Down each column the nearest seed minimises (y - y')^2 + (row distance at y')^2: the
// lowest of a family of parabolas, whose lower envelope is built once per column. Where
// one parabola takes over from the next is a fraction kept as numerator and
// denominator, so the envelope is exact in integers. Each pixel's distance is measured
// as soon as its nearest seed is known. A column without any seed means an image
// without ink, which is far everywhere.
void DistanceFieldTransform::nearestInColumns(std::vector<double>& distance) {
    _vertex.resize(static_cast<size_t>(_height));
    _boundary.resize(static_cast<size_t>(_height));
    for (int32_t x = 0; x < _width; ++x) {
        int32_t parabolas = 0;
        for (int32_t y = 0; y < _height; ++y) {
            const int32_t seedX = _rowSeedX[static_cast<size_t>(y) * _width + x];
            if (seedX < 0) continue;
            const int64_t height = int64_t{seedX - x} * (seedX - x) + int64_t{y} * y;
            // Drop the parabolas the new one lies below from where they would start.
            Fraction start{0, 1};
            while (parabolas > 0) {
                const Vertex& top = _vertex[parabolas - 1];
                start = {height - top.height, 2 * int64_t{y - top.y}};
                const Fraction& from = _boundary[parabolas - 1];
                if (parabolas == 1 || start.numerator * from.denominator > from.numerator * start.denominator) break;
                --parabolas;
            }
            _vertex[parabolas] = {y, height};
            _boundary[parabolas] = start;
            ++parabolas;
        }
        if (parabolas == 0) continue;
        int32_t k = 0;
        for (int32_t y = 0; y < _height; ++y) {
            while (k + 1 < parabolas && _boundary[k + 1].numerator < y * _boundary[k + 1].denominator) ++k;
            const int32_t from = _vertex[k].y;
            const size_t pixel = static_cast<size_t>(y) * _width + x;
            distance[pixel] = distanceAt(pixel, x, y, {_rowSeedX[static_cast<size_t>(from) * _width + x], from});
        }
    }
}

// Inked pixels measure to the edge through themselves; blank ones add the distance to
// their nearest inked pixel to where the edge lies in it, seen from their direction.
inline double DistanceFieldTransform::distanceAt(size_t pixel, int32_t x, int32_t y, Seed seed) const {
    const double a = _image[pixel];
    if (a >= 1.0) return 0.0;
    if (a > 0.0) return gradientEdgeDistance(static_cast<int32_t>(pixel));
    const int32_t dx = x - seed.x, dy = y - seed.y;
    const double seedCoverage = std::min(1.0, _image[static_cast<size_t>(seed.y) * _width + seed.x]);
    if (dx == 0 || dy == 0) return std::abs(dx + dy) + 0.5 - seedCoverage;
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    return length + unitEdgeDistance(std::abs(dx) / length, std::abs(dy) / length, seedCoverage);
}

// The edge through a grey pixel runs across the gradient of the grey values round it.
inline double DistanceFieldTransform::gradientEdgeDistance(int32_t k) const {
    const int32_t w = _width;
    const int32_t x = k % w, y = k / w;
    double gx = 0.0, gy = 0.0;
    if (x > 0 && x < w - 1 && y > 0 && y < _height - 1) {
        const std::vector<double>& im = _image;
        gx = -im[k - w - 1] - kSqrt2 * im[k - 1] - im[k + w - 1] + im[k - w + 1] + kSqrt2 * im[k + 1] + im[k + w + 1];
        gy = -im[k - w - 1] - kSqrt2 * im[k - w] - im[k - w + 1] + im[k + w - 1] + kSqrt2 * im[k + w] + im[k + w + 1];
        const double length = std::sqrt(gx * gx + gy * gy);
        if (length > 0.0) {
            gx /= length;
            gy /= length;
        }
    }
    return edgeDistance(gx, gy, _image[k]);
}

// Distance from a pixel centre to the edge through it, from its coverage a and the edge
// normal (gx, gy): the edge is taken as a straight line cutting the pixel.
inline double DistanceFieldTransform::edgeDistance(double gx, double gy, double a) {
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    return unitEdgeDistance(std::fabs(gx) / length, std::fabs(gy) / length, a);
}

// The same for a normal of unit length with both parts positive.
inline double DistanceFieldTransform::unitEdgeDistance(double gx, double gy, double a) {
    if (gx < gy) std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

}  // namespace kite
