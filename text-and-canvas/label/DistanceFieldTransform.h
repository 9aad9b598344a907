#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {

// The anti-aliased Euclidean distance transform over a grey image of doubles in [0, 1],
// row-major: for every pixel the distance to the nearest edge of the shape, with
// sub-pixel edge positions estimated from the grey values and their gradient. The
// nearest inked pixel is found exactly, with two separable passes over squared
// distances: a row scan, then down each column a search a few rows up and down, or,
// where the nearest lies farther, the column's lower envelope of parabolas; so the
// cost grows with the pixel count alone.
class DistanceFieldTransform {
public:
    // A transform for many images in a row: it keeps its work arrays between runs.
    DistanceFieldTransform() = default;
    // A transform of one image, for run() without arguments.
    DistanceFieldTransform(const std::vector<double>& image, int32_t width, int32_t height);

    // Distances per pixel: 0 inside the shape, growing outward; 1000000 where no edge
    // is reachable (an image without any ink). Empty when the sizes do not match.
    std::vector<double> run();
    // What grey pixels get: their own edge distance, or 0 for a caller that has them
    // already, such as from the image with its levels inverted, where they are the same
    // with the sign flipped.
    enum class GreyPixels { Measured, Skipped };
    // The same for the given image, into distance (resized to the pixel count).
    bool run(const std::vector<double>& image, int32_t width, int32_t height, std::vector<double>& distance,
             GreyPixels grey = GreyPixels::Measured);

private:
    struct Offset;
    static const Offset* offsetTable();
    bool nearestInRows();
    void inkedDistances(double* distance, GreyPixels grey) const;
    void nearestInColumns(double* distance);
    static bool nearbySeed(const int32_t* here, ptrdiff_t stride, int32_t& rows);
    int32_t buildEnvelope(int32_t x);
    int32_t* rowOffsets(int32_t y) { return &_rowOffset[static_cast<size_t>(y + kNearbyRows) * _width]; }
    const int32_t* rowOffsets(int32_t y) const { return &_rowOffset[static_cast<size_t>(y + kNearbyRows) * _width]; }
    double blankDistance(int32_t dx, int32_t dy, double seedLevel) const;
    double gradientEdgeDistance(int32_t x, int32_t y, size_t pixel) const;
    static double unitEdgeDistance(double gx, double gy, double a);
    static double sortedUnitEdgeDistance(double gx, double gy, double a1, double a);

    const std::vector<double>* _source = nullptr;
    const double* _image = nullptr;
    int32_t _width = 0;
    int32_t _height = 0;
    const Offset* _offsets = nullptr;
    // How far up and down a blank pixel's column is searched before the column's
    // envelope is built instead.
    static constexpr int32_t kNearbyRows = 16;
    // Per pixel: x offset to the nearest inked pixel in its row, a far sentinel if none;
    // kNearbyRows rows of sentinels above and below the image.
    std::vector<int32_t> _rowOffset;
    // The column pass's envelope: each parabola's row, its seed's offset in that row and
    // its height (squared row offset plus the row squared), and the row from which it is
    // the lowest.
    struct Vertex {
        int32_t y, offset;
        int64_t height;
    };
    struct Fraction {
        int64_t numerator, denominator;
    };
    std::vector<Vertex> _vertex;
    std::vector<Fraction> _boundary;
};

}  // namespace kite
