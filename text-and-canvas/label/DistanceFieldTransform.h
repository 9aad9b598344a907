#pragma once

#include <cstdint>
#include <vector>

namespace kite {

// The anti-aliased Euclidean distance transform (EDTAA3) over a grey image of doubles in
// [0, 1], row-major: for every pixel the distance to the nearest edge of the shape, with
// sub-pixel edge positions estimated from the grey values and their gradient.
class DistanceFieldTransform {
public:
    DistanceFieldTransform(const std::vector<double>& image, int32_t width, int32_t height);

    // Distances per pixel: 0 inside the shape, growing outward; 1000000 where no edge
    // is reachable (an image without any ink).
    std::vector<double> run();

private:
    void computeGradient();
    static double edgeDistance(double gx, double gy, double a);
    double distanceThrough(int32_t neighbour, int32_t vectorX, int32_t vectorY) const;
    void initialiseDistances();
    // Offers the pixel the nearest edge of its neighbour; true when that was closer.
    bool tryNeighbour(int32_t pixel, int32_t offset, int32_t stepX, int32_t stepY);
    bool sweepDown();
    bool sweepUp();

    const std::vector<double>& _image;
    int32_t _width;
    int32_t _height;
    std::vector<double> _gradientX;
    std::vector<double> _gradientY;
    std::vector<double> _distance;
    std::vector<int16_t> _edgeX;  // vector from a pixel to its nearest edge pixel
    std::vector<int16_t> _edgeY;
};

}  // namespace kite
