#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {

// The anti-aliased Euclidean distance transform over a grey image of doubles in [0, 1],
// row-major: for every pixel the distance to the nearest edge of the shape, with
// sub-pixel edge positions estimated from the grey values and their gradient. The
// nearest inked pixel is found exactly, with two separable passes over squared
// distances (a row scan, then the lower envelope of parabolas down each column),
// so the cost grows with the pixel count alone.
class DistanceFieldTransform {
public:
    DistanceFieldTransform(const std::vector<double>& image, int32_t width, int32_t height);

    // Distances per pixel: 0 inside the shape, growing outward; 1000000 where no edge
    // is reachable (an image without any ink).
    std::vector<double> run();

private:
    double gradientEdgeDistance(int32_t pixel) const;
    static double edgeDistance(double gx, double gy, double a);
    static double unitEdgeDistance(double gx, double gy, double a);
    struct Seed {
        int32_t x, y;
    };

    void nearestInRows();
    void nearestInColumns(std::vector<double>& distance);
    double distanceAt(size_t pixel, int32_t x, int32_t y, Seed seed) const;

    const std::vector<double>& _image;
    int32_t _width;
    int32_t _height;
    std::vector<int32_t> _rowSeedX;  // per pixel: x of the nearest inked pixel in its row, -1 if none
    // The column pass's envelope: each parabola's row and height there (squared row
    // distance plus the row squared), and the row from which it is the lowest.
    struct Vertex {
        int32_t y;
        int64_t height;
    };
    struct Fraction {
        int64_t numerator, denominator;
    };
    std::vector<Vertex> _vertex;
    std::vector<Fraction> _boundary;
};

}  // namespace kite
