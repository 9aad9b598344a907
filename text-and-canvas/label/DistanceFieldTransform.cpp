#include "text-and-canvas/label/DistanceFieldTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kite {

namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
// A row offset no seed has: rows without ink, and the scans' start before any ink. All
// its bytes are the same, so rows of it are set with memset.
constexpr int kNoSeedByte = 0x3F;
constexpr int32_t kNoSeed = 0x3F3F3F3F;
constexpr int32_t kOffsetTableSide = 64;

}  // namespace

// What a blank pixel's distance needs of the offset to its nearest inked pixel: the
// offset's length, its unit vector's parts (larger first), the coverage below which the
// edge cuts a corner off the inked pixel, and the whole distance when that pixel is
// fully inked. A glyph's offsets are mostly small, and computing these once for each
// spares a square root and three divisions per pixel; they are the very operations
// the general case does, in the same order, so the distances are the same.
struct DistanceFieldTransform::Offset {
    double length, gx, gy, a1, throughFull;
};
const DistanceFieldTransform::Offset* DistanceFieldTransform::offsetTable() {
    static const std::vector<Offset> table = [] {
        std::vector<Offset> made(static_cast<size_t>(kOffsetTableSide) * kOffsetTableSide);
        for (int32_t dx = 1; dx < kOffsetTableSide; ++dx) {
            for (int32_t dy = 1; dy < kOffsetTableSide; ++dy) {
                const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                double gx = dx / length, gy = dy / length;
                if (gx < gy) std::swap(gx, gy);
                const double a1 = 0.5 * gy / gx;
                const double throughFull = length + sortedUnitEdgeDistance(gx, gy, a1, 1.0);
                made[static_cast<size_t>(dx) * kOffsetTableSide + dy] = {length, gx, gy, a1, throughFull};
            }
        }
        return made;
    }();
    return table.data();
}

DistanceFieldTransform::DistanceFieldTransform(const std::vector<double>& image, int32_t width, int32_t height)
    : _source(&image), _width(width), _height(height) {}

std::vector<double> DistanceFieldTransform::run() {
    std::vector<double> distance;
    if (_source == nullptr || !run(*_source, _width, _height, distance)) return {};
    return distance;
}

bool DistanceFieldTransform::run(const std::vector<double>& image, int32_t width, int32_t height,
                                 std::vector<double>& distance, GreyPixels grey) {
    if (width <= 0 || height <= 0 || image.size() != static_cast<size_t>(width) * height) {
        distance.clear();
        return false;
    }
    _image = image.data();
    _width = width;
    _height = height;
    _offsets = offsetTable();
    distance.resize(image.size());
    // A row with ink gives every column a seed; without any, no edge is reachable.
    if (!nearestInRows()) {
        std::fill(distance.begin(), distance.end(), kFar);
        return true;
    }
    inkedDistances(distance.data(), grey);
    nearestInColumns(distance.data());
    return true;
}

// For each pixel the offset to the nearest pixel with any ink in its own row, from a
// scan each way; on a tie the left one. True when any row has ink.
bool DistanceFieldTransform::nearestInRows() {
    const int32_t width = _width;
    const size_t rowBytes = sizeof(int32_t) * static_cast<size_t>(width);
    // kNearbyRows rows without seeds above and below spare the nearby search its bounds.
    _rowOffset.resize(static_cast<size_t>(width) * (_height + 2 * kNearbyRows));
    memset(_rowOffset.data(), kNoSeedByte, rowBytes * kNearbyRows);
    memset(rowOffsets(_height), kNoSeedByte, rowBytes * kNearbyRows);
    bool anyInk = false;
    for (int32_t y = 0; y < _height; ++y) {
        const double* row = &_image[static_cast<size_t>(y) * width];
        int32_t* offset = rowOffsets(y);
        // Selected through masks: whether a pixel has ink is too irregular to branch on.
        int32_t last = -kNoSeed;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t inked = -static_cast<int32_t>(row[x] > 0.0);
            last = (x & inked) | (last & ~inked);
            offset[x] = last - x;
        }
        if (last < 0) {
            memset(offset, kNoSeedByte, rowBytes);
            continue;
        }
        anyInk = true;
        int32_t next = width + kNoSeed;
        for (int32_t x = width - 1; x >= 0; --x) {
            const int32_t inked = -static_cast<int32_t>(row[x] > 0.0);
            next = (x & inked) | (next & ~inked);
            const int32_t right = next - x;
            offset[x] = right < -offset[x] ? right : offset[x];
        }
    }
    return anyInk;
}

// Inked pixels measure to the edge through themselves: 0 when fully inked, else from
// their grey level and its gradient. Blank pixels are left to the column pass.
void DistanceFieldTransform::inkedDistances(double* distance, GreyPixels grey) const {
    if (grey == GreyPixels::Skipped) {
        memset(distance, 0, sizeof(double) * _width * _height);  // 0.0 is all zero bytes
        return;
    }
    for (int32_t y = 0; y < _height; ++y) {
        const size_t rowStart = static_cast<size_t>(y) * _width;
        for (int32_t x = 0; x < _width; ++x) {
            // Blank pixels get theirs in the column pass; writing all the others first
            // leaves one branch, on grey.
            const double a = _image[rowStart + x];
            if (a > 0.0 && a < 1.0) distance[rowStart + x] = gradientEdgeDistance(x, y, rowStart + x);
            else distance[rowStart + x] = 0.0;
        }
    }
}

// Down each column the nearest seed minimises (y - y')^2 + (row offset at y')^2; on a
// tie the upper seed counts. A blank pixel's nearest seed is mostly a few rows away and
// is found by looking outward from its row until no nearer one can follow. Where none
// turns up within kNearbyRows, the column's lower envelope of the parabolas
// (y - y')^2 + offset^2 is built, once, and answers for the rest of the column: the cost
// per pixel stays bounded however sparse the ink.
void DistanceFieldTransform::nearestInColumns(double* distance) {
    _vertex.resize(static_cast<size_t>(_height));
    _boundary.resize(static_cast<size_t>(_height));
    const int32_t width = _width, height = _height;
    const ptrdiff_t stride = width;
    const double* image = _image;
    for (int32_t x = 0; x < width; ++x) {
        int32_t parabolas = -1;  // no envelope for this column yet
        int32_t k = 0;
        const double* level = image + x;
        const int32_t* offsets = rowOffsets(0) + x;
        double* to = distance + x;
        for (int32_t y = 0; y < height; ++y, level += stride, offsets += stride, to += stride) {
            if (*level > 0.0) continue;
            int32_t seedRow, seedOffset;
            int32_t rows;
            if (nearbySeed(offsets, stride, rows)) {
                seedRow = y + rows;
                seedOffset = offsets[rows * stride];
            } else {
                if (parabolas < 0) parabolas = buildEnvelope(x);
                if (parabolas == 0) continue;
                while (k + 1 < parabolas && _boundary[k + 1].numerator < y * _boundary[k + 1].denominator) ++k;
                seedRow = _vertex[k].y;
                seedOffset = _vertex[k].offset;
            }
            *to = blankDistance(seedOffset, y - seedRow, image[seedRow * stride + x + seedOffset]);
        }
    }
}

// The nearest seed of the pixel whose row offset is at here, as the rows up (negative)
// or down to it, when it lies within kNearbyRows rows: rows at t rows' distance add
// t^2, so once t^2 passes the best found none can be nearer. Rows above come first on
// ties, so one t rows above wins a tie and one below does not.
inline bool DistanceFieldTransform::nearbySeed(const int32_t* here, ptrdiff_t stride, int32_t& rows) {
    int64_t best = int64_t{*here} * *here;
    int32_t bestT = 0;
    const int32_t* above = here;
    const int32_t* below = here;
    for (int32_t t = 1; t <= kNearbyRows; ++t) {
        const int64_t t2 = int64_t{t} * t;
        if (t2 > best) break;
        above -= stride;
        below += stride;
        const int64_t up = int64_t{*above} * *above + t2;
        const bool upIsNearer = up <= best;
        best = upIsNearer ? up : best;
        bestT = upIsNearer ? -t : bestT;
        const int64_t down = int64_t{*below} * *below + t2;
        const bool downIsNearer = down < best;
        best = downIsNearer ? down : best;
        bestT = downIsNearer ? t : bestT;
    }
    rows = bestT;
    return best < int64_t{kNearbyRows + 1} * (kNearbyRows + 1);
}

// The lower envelope of column x's parabolas. Where one parabola takes over from the
// next is a fraction kept as numerator and denominator, so the envelope is exact in
// integers; on a tie the upper seed stays. Returns the parabola count.
int32_t DistanceFieldTransform::buildEnvelope(int32_t x) {
    int32_t parabolas = 0;
    for (int32_t y = 0; y < _height; ++y) {
        const int32_t offset = rowOffsets(y)[x];
        if (offset == kNoSeed) continue;
        const int64_t height = int64_t{offset} * offset + int64_t{y} * y;
        // Drop the parabolas the new one lies below from where they would start.
        Fraction start{0, 1};
        while (parabolas > 0) {
            const Vertex& top = _vertex[parabolas - 1];
            start = {height - top.height, 2 * int64_t{y - top.y}};
            const Fraction& from = _boundary[parabolas - 1];
            if (parabolas == 1 || start.numerator * from.denominator > from.numerator * start.denominator) break;
            --parabolas;
        }
        _vertex[parabolas] = {y, offset, height};
        _boundary[parabolas] = start;
        ++parabolas;
    }
    return parabolas;
}

// A blank pixel adds the distance to its nearest inked pixel, (dx, dy) away, to where
// the edge lies in that pixel, seen from its direction.
inline double DistanceFieldTransform::blankDistance(int32_t dx, int32_t dy, double seedLevel) const {
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    if (ax == 0 || ay == 0) return (ax + ay) + 0.5 - std::min(1.0, seedLevel);
    if (ax < kOffsetTableSide && ay < kOffsetTableSide) {
        const Offset& offset = _offsets[static_cast<size_t>(ax) * kOffsetTableSide + ay];
        if (seedLevel >= 1.0) return offset.throughFull;
        return offset.length + sortedUnitEdgeDistance(offset.gx, offset.gy, offset.a1, seedLevel);
    }
    const double length = std::sqrt(static_cast<double>(ax * ax + ay * ay));
    return length + unitEdgeDistance(ax / length, ay / length, std::min(1.0, seedLevel));
}

// The edge through a grey pixel runs across the gradient of the grey values round it,
// taken as a straight line cutting the pixel so that the part on the inked side has the
// pixel's coverage a. Pixels on the image's border, and edges along an axis, are at
// 0.5 - a. The normal is scaled to unit length once, and which of the three shapes the
// cut pixel takes is decided by multiplying out the ratio of its parts.
inline double DistanceFieldTransform::gradientEdgeDistance(int32_t x, int32_t y, size_t pixel) const {
    const double a = _image[pixel];
    const int32_t w = _width;
    if (x <= 0 || x >= w - 1 || y <= 0 || y >= _height - 1) return 0.5 - a;
    const double* im = _image + pixel;
    const double gx =
        std::fabs(-im[-w - 1] - kSqrt2 * im[-1] - im[w - 1] + im[-w + 1] + kSqrt2 * im[1] + im[w + 1]);
    const double gy =
        std::fabs(-im[-w - 1] - kSqrt2 * im[-w] - im[-w + 1] + im[w - 1] + kSqrt2 * im[w] + im[w + 1]);
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double inverseLength = 1.0 / std::sqrt(gx * gx + gy * gy);
    const double big = std::max(gx, gy) * inverseLength, small = std::min(gx, gy) * inverseLength;
    // The edge cuts off a corner below coverage small / (2 big), the opposite one above
    // 1 minus that, and crosses the pixel from side to side in between.
    if (2.0 * a * big < small) return 0.5 * (big + small) - std::sqrt(2.0 * big * small * a);
    if (2.0 * (1.0 - a) * big > small) return (0.5 - a) * big;
    return -0.5 * (big + small) + std::sqrt(2.0 * big * small * (1.0 - a));
}

// Distance from the centre of a pixel with coverage a to the edge through it, the edge
// taken as a straight line with normal (gx, gy), of unit length and both parts positive.
inline double DistanceFieldTransform::unitEdgeDistance(double gx, double gy, double a) {
    if (gx < gy) std::swap(gx, gy);
    return sortedUnitEdgeDistance(gx, gy, 0.5 * gy / gx, a);
}

// The same with the larger part first; below coverage a1 the edge cuts off the corner
// the normal points away from, above 1 - a1 the opposite one, between them it crosses.
inline double DistanceFieldTransform::sortedUnitEdgeDistance(double gx, double gy, double a1, double a) {
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

}  // namespace kite
