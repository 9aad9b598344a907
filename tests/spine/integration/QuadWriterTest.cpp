// The vector quad writer against its scalar twin: the same bytes for every bone transform,
// corner set, texture coordinates and colours, in both vertex formats.
#include "spine/integration/QuadVertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

// Runs writeQuad and writeQuadScalar over each pairing of the transforms and corner sets below,
// once per vertex format, and compares their output buffers byte by byte. As two writers could
// agree and both be wrong, a second test checks one pairing against the transform formula written
// out. Source vertices come from one helper, so both tests copy the same texture coordinates.
struct TransformCase {
    const char* name;
    float transform[6];  // a, b, c, d, worldX, worldY
};

// A world transform a bone may have: rotation by degrees, scale and skew, then a position.
TransformCase posed(const char* name, float degrees, float scaleX, float scaleY, float skew, float x, float y) {
    const float radians = degrees * 3.14159265f / 180;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // A skew of 0 gives 0 here, leaving plain rotation and scale: 0 degrees with scales 2.75 and
    // 0.3333 yields a = 2.75, b = 0, c = 0, d = 0.3333.
    const float skewed = std::tan(skew * 3.14159265f / 180);
    return {name,
            {cosine * scaleX, (skewed * cosine - sine) * scaleY, sine * scaleX, (skewed * sine + cosine) * scaleY, x, y}};
}

// The second test picks entry 4, the skewed one, by index, so add new cases at the end. Near the
// 1.0e6 of the last entry neighbouring floats lie 0.0625 apart, so a difference in rounding
// between the writers shows easily.
const TransformCase kTransforms[] = {
    {"identity", {1, 0, 0, 1, 0, 0}},
    posed("rotated", 37.5f, 1, 1, 0, 12.25f, -7.5f),
    posed("scaled", 0, 2.75f, 0.3333f, 0, -100.125f, 480.5f),
    posed("rotated and scaled", -123.4f, 1.7f, -0.6f, 0, 3.1f, 9.9f),
    posed("skewed", 15, 1.1f, 0.9f, 28, 640.375f, 360.625f),
    posed("mirrored and skewed", 200, -1.25f, 1.5f, -41, -0.001f, 0.002f),
    posed("far away", 271, 0.01f, 100, 3, 1.0e6f, -3.0e5f),
};

struct CornerCase {
    const char* name;
    // Four x, y pairs, in the order in which the vertices are written.
    float corners[8];
};

// Entry 2 is used by index in the second test.
const CornerCase kCorners[] = {
    {"unit square", {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f}},
    {"offset region", {3.7f, -12.1f, 3.7f, 40.9f, 64.3f, 40.9f, 64.3f, -12.1f}},
    {"rotated region", {-20.3f, 5.5f, -9.8f, 33.1f, 17.6f, 22.7f, 7.1f, -4.9f}},
    {"thin and large", {-1.0e4f, -0.0625f, -1.0e4f, 0.0625f, 1.0e4f, 0.0625f, 1.0e4f, -0.0625f}},
};

// The positions lie near 1000 and -1000, far from the results expected in the second test, so a
// writer that copied them instead of computing its own would be noticed.
std::vector<spine::ColorVertex> sourceVertices() {
    std::vector<spine::ColorVertex> vertices(4);
    const float uvs[8] = {0.125f, 0.875f, 0.125f, 0.5f, 0.3125f, 0.5f, 0.3125f, 0.875f};
    for (size_t i = 0; i < 4; ++i) {
        vertices[i].x = 1000.0f + static_cast<float>(i);
        vertices[i].y = -1000.0f - static_cast<float>(i);
        vertices[i].u = uvs[2 * i];
        vertices[i].v = uvs[2 * i + 1];
    }
    return vertices;
}

// Both writers into buffers filled with the same marker, so a byte one writes and the other
// leaves alone shows too.
template <size_t Stride, bool Tint>
void expectSameBytes(const TransformCase& transform, const CornerCase& corners) {
    const std::vector<spine::ColorVertex> source = sourceVertices();
    // The two colours differ at each byte position, so swapping them changes the output.
    const spine::PackedColors colors{0x80ff4020u, 0xff102030u};
    // Eight bytes more than four vertices need: a store past the last vertex by one writer alone
    // changes the marker there, and the loop below reports it as vertex 4.
    std::vector<uint8_t> vector(4 * Stride + 8, 0xa5);
    std::vector<uint8_t> scalar(vector);
    spine::writeQuad<Stride, Tint>(transform.transform, corners.corners, source.data(), colors, vector.data());
    spine::writeQuadScalar<Stride, Tint>(transform.transform, corners.corners, source.data(), colors, scalar.data());
    for (size_t i = 0; i < vector.size(); ++i) {
        ASSERT_EQ(vector[i], scalar[i]) << "byte " << i << " (vertex " << i / Stride << ", byte " << i % Stride << ")";
    }
}

TEST(QuadWriterTest, VectorAndScalarWritersWriteTheSameBytes) {
    for (const TransformCase& transform : kTransforms) {
        for (const CornerCase& corners : kCorners) {
            SCOPED_TRACE(std::string(transform.name) + ", " + corners.name);
            expectSameBytes<sizeof(spine::ColorVertex), false>(transform, corners);
            expectSameBytes<sizeof(spine::TintVertex), true>(transform, corners);
        }
    }
}

TEST(QuadWriterTest, CornersAreTheBoneTransformOfTheOffsets) {
    const TransformCase& transform = kTransforms[4];
    const CornerCase& corners = kCorners[2];
    const std::vector<spine::ColorVertex> source = sourceVertices();
    std::vector<uint8_t> bytes(4 * sizeof(spine::TintVertex));
    spine::writeQuad<sizeof(spine::TintVertex), true>(transform.transform, corners.corners, source.data(),
                                                      {0x01020304u, 0x05060708u}, bytes.data());
    const float* m = transform.transform;
    for (size_t i = 0; i < 4; ++i) {
        spine::TintVertex vertex;
        // Copied out, because a byte vector holds no TintVertex objects to point at.
        std::memcpy(&vertex, bytes.data() + i * sizeof vertex, sizeof vertex);
        const float cx = corners.corners[2 * i], cy = corners.corners[2 * i + 1];
        // Compared exactly, with the terms added in this order; float addition in another order
        // may round differently.
        EXPECT_EQ(vertex.x, cx * m[0] + cy * m[1] + m[4]) << i;
        EXPECT_EQ(vertex.y, cx * m[2] + cy * m[3] + m[5]) << i;
        EXPECT_EQ(vertex.u, source[i].u) << i;
        EXPECT_EQ(vertex.v, source[i].v) << i;
        // The lowest byte of the packed word is red and the highest alpha: 0x01020304 gives r =
        // 0x04 and a = 0x01. The dark colour follows the same layout.
        EXPECT_EQ(vertex.r, 0x04) << i;
        EXPECT_EQ(vertex.a, 0x01) << i;
        EXPECT_EQ(vertex.dr, 0x08) << i;
        EXPECT_EQ(vertex.da, 0x05) << i;
    }
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
