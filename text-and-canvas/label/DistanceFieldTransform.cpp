#include "text-and-canvas/label/DistanceFieldTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kite {

namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
constexpr double kEpsilon = 0.001;

}  // namespace

DistanceFieldTransform::DistanceFieldTransform(const std::vector<double>& image, int32_t width, int32_t height)
    : _image(image),
      _width(width),
      _height(height),
      _gradientX(image.size(), 0.0),
      _gradientY(image.size(), 0.0),
      _distance(image.size(), 0.0),
      _edgeX(image.size(), 0),
      _edgeY(image.size(), 0) {}

std::vector<double> DistanceFieldTransform::run() {
    if (_width <= 0 || _height <= 0 || _image.size() != static_cast<size_t>(_width) * _height) return {};
    computeGradient();
    initialiseDistances();
    bool changed = true;
    while (changed) {
        changed = sweepDown();
        changed = sweepUp() || changed;
    }
    return std::move(_distance);
}

void DistanceFieldTransform::computeGradient() {
    const int32_t w = _width;
    for (int32_t y = 1; y < _height - 1; ++y) {
        for (int32_t x = 1; x < w - 1; ++x) {
            const int32_t k = y * w + x;
            const double a = _image[k];
            if (a <= 0.0 || a >= 1.0) continue;
            const std::vector<double>& im = _image;
            double gx = -im[k - w - 1] - kSqrt2 * im[k - 1] - im[k + w - 1] + im[k - w + 1] + kSqrt2 * im[k + 1] +
                        im[k + w + 1];
            double gy = -im[k - w - 1] - kSqrt2 * im[k - w] - im[k - w + 1] + im[k + w - 1] + kSqrt2 * im[k + w] +
                        im[k + w + 1];
            const double length = std::sqrt(gx * gx + gy * gy);
            if (length > 0.0) {
                gx /= length;
                gy /= length;
            }
            _gradientX[k] = gx;
            _gradientY[k] = gy;
        }
    }
}

// Distance from a pixel centre to the edge through it, from its coverage a and the edge
// normal (gx, gy): the edge is taken as a straight line cutting the pixel.
double DistanceFieldTransform::edgeDistance(double gx, double gy, double a) {
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double DistanceFieldTransform::distanceThrough(int32_t neighbour, int32_t vectorX, int32_t vectorY) const {
    const int32_t edgePixel = neighbour - _edgeX[neighbour] - _edgeY[neighbour] * _width;
    const double a = std::min(1.0, std::max(0.0, _image[edgePixel]));
    if (a == 0.0) return kFar;
    const double dx = vectorX;
    const double dy = vectorY;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double edge = length == 0.0 ? edgeDistance(_gradientX[edgePixel], _gradientY[edgePixel], a)
                                      : edgeDistance(dx, dy, a);
    return length + edge;
}

void DistanceFieldTransform::initialiseDistances() {
    for (size_t i = 0; i < _image.size(); ++i) {
        const double a = _image[i];
        if (a <= 0.0) {
            _distance[i] = kFar;
        } else if (a < 1.0) {
            _distance[i] = edgeDistance(_gradientX[i], _gradientY[i], a);
        } else {
            _distance[i] = 0.0;
        }
    }
}

bool DistanceFieldTransform::tryNeighbour(int32_t pixel, int32_t offset, int32_t stepX, int32_t stepY) {
    const int32_t neighbour = pixel + offset;
    const int32_t vectorX = _edgeX[neighbour] + stepX;
    const int32_t vectorY = _edgeY[neighbour] + stepY;
    const double candidate = distanceThrough(neighbour, vectorX, vectorY);
    if (candidate >= _distance[pixel] - kEpsilon) return false;
    _edgeX[pixel] = static_cast<int16_t>(vectorX);
    _edgeY[pixel] = static_cast<int16_t>(vectorY);
    _distance[pixel] = candidate;
    return true;
}

// Rows top to bottom: each pixel looks at its left and upper neighbours, then the row is
// walked back looking right.
bool DistanceFieldTransform::sweepDown() {
    const int32_t w = _width;
    bool changed = false;
    for (int32_t y = 1; y < _height; ++y) {
        const int32_t row = y * w;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t i = row + x;
            if (_distance[i] <= 0.0) continue;
            if (x > 0) changed |= tryNeighbour(i, -1, 1, 0);
            if (x > 0) changed |= tryNeighbour(i, -w - 1, 1, 1);
            changed |= tryNeighbour(i, -w, 0, 1);
            if (x < w - 1) changed |= tryNeighbour(i, -w + 1, -1, 1);
        }
        for (int32_t x = w - 2; x >= 0; --x) {
            const int32_t i = row + x;
            if (_distance[i] > 0.0) changed |= tryNeighbour(i, 1, -1, 0);
        }
    }
    return changed;
}

// Rows bottom to top: each pixel looks at its right and lower neighbours, then the row is
// walked forward looking left.
bool DistanceFieldTransform::sweepUp() {
    const int32_t w = _width;
    bool changed = false;
    for (int32_t y = _height - 2; y >= 0; --y) {
        const int32_t row = y * w;
        for (int32_t x = w - 1; x >= 0; --x) {
            const int32_t i = row + x;
            if (_distance[i] <= 0.0) continue;
            if (x < w - 1) changed |= tryNeighbour(i, 1, -1, 0);
            if (x < w - 1) changed |= tryNeighbour(i, w + 1, -1, -1);
            changed |= tryNeighbour(i, w, 0, -1);
            if (x > 0) changed |= tryNeighbour(i, w - 1, 1, -1);
        }
        for (int32_t x = 1; x < w; ++x) {
            const int32_t i = row + x;
            if (_distance[i] > 0.0) changed |= tryNeighbour(i, -1, 1, 0);
        }
    }
    return changed;
}

}  // namespace kite
