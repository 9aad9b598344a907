#include "transcoder/Bc7BlockEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>

#include "transcoder/Bc7Partitions.h"

namespace kite::basis {
namespace {

Rgba rgba(int r, int g, int b, int a = 255) {
    Rgba p;
    p.r = static_cast<uint8_t>(r), p.g = static_cast<uint8_t>(g), p.b = static_cast<uint8_t>(b);
    p.a = static_cast<uint8_t>(a);
    return p;
}

BlockPixels roundTrip(const BlockPixels& pixels, const std::array<uint8_t, 16>* hint = nullptr, int subsets = 0) {
    uint8_t block[16];
    Bc7BlockEncoder::encode(pixels, hint, subsets, block);
    BlockPixels decoded;
    Bc7BlockEncoder::decode(block, decoded);
    return decoded;
}

int largestError(const BlockPixels& wanted, const BlockPixels& got) {
    int largest = 0;
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(wanted[i][c] - got[i][c]));
    }
    return largest;
}

// Each subset of the shape alternates between its own two colours, so every subset is
// a short line but the whole block is not one (nor, with three subsets, two).
BlockPixels paintShape(const Bc7Shape& shape, const Rgba colours[3][2]) {
    BlockPixels pixels;
    int seen[3] = {};
    for (int i = 0; i < 16; ++i) {
        const int s = shape.subsetOf[i];
        pixels[i] = colours[s][seen[s]++ % 2];
    }
    return pixels;
}

// --- Every shape ---------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    int subsets;
    Rgba colours[3][2];
    int maxError;  // in any channel of any texel
};

std::ostream& operator<<(std::ostream& out, const ShapeCase& c) { return out << c.name; }

class Bc7EveryShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Sweeping all 64 shapes also puts the high end of each subset at its anchor texel
// somewhere, which the encoder must undo by swapping that subset's end points.
TEST_P(Bc7EveryShapeTest, DecodesNearEachSubsetsColours) {
    const ShapeCase& c = GetParam();
    for (int partition = 0; partition < 64; ++partition) {
        const BlockPixels pixels = paintShape(bc7Shape(c.subsets, partition), c.colours);
        EXPECT_LE(largestError(pixels, roundTrip(pixels)), c.maxError) << "shape " << partition;
    }
}

// Two subsets keep 7-bit end points (mode 3) or 6-bit ones with a p-bit (modes 1, 7);
// three subsets only 5 bits, hence the wider allowance.
INSTANTIATE_TEST_SUITE_P(
    Bc7BlockEncoder, Bc7EveryShapeTest,
    ::testing::Values(
        ShapeCase{"TwoOpaque", 2, {{rgba(200, 40, 30), rgba(230, 90, 60)}, {rgba(20, 60, 210), rgba(40, 160, 240)}}, 3},
        ShapeCase{"TwoTranslucent",
                  2,
                  {{rgba(200, 40, 30, 40), rgba(230, 90, 60, 90)}, {rgba(20, 60, 210, 200), rgba(40, 160, 240, 250)}},
                  5},
        ShapeCase{"ThreeOpaque",
                  3,
                  {{rgba(200, 40, 30), rgba(230, 90, 60)},
                   {rgba(20, 60, 210), rgba(40, 160, 240)},
                   {rgba(30, 200, 40), rgba(120, 220, 90)}},
                  5}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// --- Flat colours on a shape ---------------------------------------------------------

struct FlatCase {
    const char* name;
    int subsets;
    int partition;
    Rgba colours[3];
};

std::ostream& operator<<(std::ostream& out, const FlatCase& c) { return out << c.name; }

class Bc7FlatSubsetTest : public ::testing::TestWithParam<FlatCase> {};

TEST_P(Bc7FlatSubsetTest, EachSubsetKeepsItsColour) {
    const FlatCase& c = GetParam();
    const Bc7Shape& shape = bc7Shape(c.subsets, c.partition);
    BlockPixels pixels;
    for (int i = 0; i < 16; ++i) pixels[i] = c.colours[shape.subsetOf[i]];
    EXPECT_LE(largestError(pixels, roundTrip(pixels)), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Bc7BlockEncoder, Bc7FlatSubsetTest,
    ::testing::Values(FlatCase{"TwoHalves", 2, 13, {rgba(250, 10, 10), rgba(10, 10, 250)}},
                      FlatCase{"TwoDiagonal", 2, 3, {rgba(17, 130, 250), rgba(91, 92, 201)}},
                      FlatCase{"TwoCheckered", 2, 34, {rgba(255, 255, 255), rgba(0, 0, 0)}},
                      FlatCase{"ThreeBands", 3, 8, {rgba(250, 10, 10), rgba(10, 250, 10), rgba(10, 10, 250)}},
                      FlatCase{"ThreeCorners", 3, 15, {rgba(200, 100, 50), rgba(3, 252, 7), rgba(128, 128, 128)}}),
    [](const ::testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

// --- Alpha apart from colour ---------------------------------------------------------

// Colour splits left from right and alpha top from bottom: no shape follows both, but
// separate colour and alpha lines (mode 5) do.
TEST(Bc7BlockEncoder, AlphaSplitAcrossTheColourSplit) {
    BlockPixels pixels;
    for (int y = 0; y < 4; ++y) {
        const int alpha = y < 2 ? 30 : 230;
        for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = x < 2 ? rgba(220, 40, 40, alpha) : rgba(40, 60, 220, alpha);
    }
    EXPECT_LE(largestError(pixels, roundTrip(pixels)), 3);
}

TEST(Bc7BlockEncoder, OpaqueBlocksStayOpaque) {
    const Rgba colours[3][2] = {{rgba(200, 40, 30), rgba(230, 90, 60)},
                                {rgba(20, 60, 210), rgba(40, 160, 240)},
                                {rgba(30, 200, 40), rgba(120, 220, 90)}};
    const BlockPixels decoded = roundTrip(paintShape(bc7Shape(3, 20), colours));
    for (const Rgba& p : decoded) EXPECT_EQ(p.a, 255);
}

// --- Smooth gradients ----------------------------------------------------------------

struct GradientCase {
    const char* name;
    int start[4], perX[4], perY[4];
    double meanSquaredError;  // per channel
};

std::ostream& operator<<(std::ostream& out, const GradientCase& c) { return out << c.name; }

class Bc7GradientTest : public ::testing::TestWithParam<GradientCase> {};

// One line already suits these; the partitioned modes must not make them worse.
TEST_P(Bc7GradientTest, KeepsASmallMeanError) {
    const GradientCase& c = GetParam();
    BlockPixels pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int ch = 0; ch < 4; ++ch) pixels[y * 4 + x].set(ch, c.start[ch] + c.perX[ch] * x + c.perY[ch] * y);
        }
    }
    EXPECT_LT(squaredError(pixels, roundTrip(pixels)) / 64.0, c.meanSquaredError);
}

INSTANTIATE_TEST_SUITE_P(
    Bc7BlockEncoder, Bc7GradientTest,
    ::testing::Values(GradientCase{"Brightness", {60, 70, 80, 255}, {10, 9, 8, 0}, {4, 5, 6, 0}, 1.0},  // 1 level rms
                      // Red climbs across and green down: a plane, which no line follows exactly.
                      GradientCase{"Hue", {40, 90, 120, 255}, {12, 0, 4, 0}, {0, 9, 4, 0}, 6.25},  // 2.5 levels
                      GradientCase{"Fade", {200, 100, 50, 30}, {5, 3, 1, 20}, {5, 3, 1, 20}, 2.25}),  // 1.5 levels
    [](const ::testing::TestParamInfo<GradientCase>& info) { return std::string(info.param.name); });

// --- Subset hints --------------------------------------------------------------------

struct HintCase {
    const char* name;
    int subsets;
    int partition;
    uint8_t renumber[3];  // hint label of each of the shape's subsets
};

std::ostream& operator<<(std::ostream& out, const HintCase& c) { return out << c.name; }

class Bc7SubsetHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(Bc7SubsetHintTest, AHintedShapeDecodesNearItsColours) {
    const HintCase& c = GetParam();
    const Rgba colours[3][2] = {{rgba(200, 40, 30), rgba(230, 90, 60)},
                                {rgba(20, 60, 210), rgba(40, 160, 240)},
                                {rgba(30, 200, 40), rgba(120, 220, 90)}};
    const Bc7Shape& shape = bc7Shape(c.subsets, c.partition);
    std::array<uint8_t, 16> hint;
    for (int i = 0; i < 16; ++i) hint[i] = c.renumber[shape.subsetOf[i]];
    const BlockPixels pixels = paintShape(shape, colours);
    EXPECT_LE(largestError(pixels, roundTrip(pixels, &hint, c.subsets)), 5);
}

INSTANTIATE_TEST_SUITE_P(Bc7BlockEncoder, Bc7SubsetHintTest,
                         ::testing::Values(HintCase{"TwoAsNumbered", 2, 40, {0, 1, 0}},
                                           HintCase{"TwoSwapped", 2, 57, {1, 0, 0}},
                                           HintCase{"ThreeRotated", 3, 33, {1, 2, 0}},
                                           HintCase{"ThreeSwapped", 3, 62, {0, 2, 1}}),
                         [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// A hint no BC7 shape matches (one texel on its own) is ignored, not misused.
TEST(Bc7BlockEncoder, AnUnmatchedHintStillEncodesTheBlock) {
    std::array<uint8_t, 16> hint{};
    hint[5] = 1;
    BlockPixels pixels;
    pixels.fill(rgba(90, 120, 150));
    pixels[5] = rgba(250, 250, 20);
    EXPECT_LE(largestError(pixels, roundTrip(pixels, &hint, 2)), 3);
}

// --- Decoding known bytes ------------------------------------------------------------

void putBits(uint8_t block[16], int& position, int value, int count) {
    for (int k = 0; k < count; ++k, ++position) {
        if ((value >> k) & 1) block[position >> 3] = static_cast<uint8_t>(block[position >> 3] | 1 << (position & 7));
    }
}

// Mode 1, shape 13 (top half subset 0, bottom half subset 1), laid out by hand: subset
// 0 has red 63 at both ends with p-bit 1, subset 1 blue 63 with p-bit 0; indices pick
// the first end (0) except texel 15, the second subset's anchor, which stays 0 too,
// and texel 3, which takes step 7 (the second end) of subset 0, whose second end has
// green 32.
TEST(Bc7BlockEncoder, DecodesAHandBuiltTwoSubsetBlock) {
    uint8_t block[16] = {};
    int position = 0;
    putBits(block, position, 0b10, 2);  // mode 1
    putBits(block, position, 13, 6);
    const int red[4] = {63, 63, 0, 0}, green[4] = {0, 32, 0, 0}, blue[4] = {0, 0, 63, 63};
    for (const int* channel : {red, green, blue}) {
        for (int k = 0; k < 4; ++k) putBits(block, position, channel[k], 6);
    }
    putBits(block, position, 1, 1);  // subset 0's p-bit
    putBits(block, position, 0, 1);  // subset 1's
    for (int i = 0; i < 16; ++i) putBits(block, position, i == 3 ? 7 : 0, i == 0 || i == 15 ? 2 : 3);
    ASSERT_EQ(position, 128);

    BlockPixels decoded;
    Bc7BlockEncoder::decode(block, decoded);
    // 7-bit values widen by repeating their top bit: 127 -> 255, 1 -> 2, 65 -> 131,
    // 126 -> 253.
    const auto same = [](const Rgba& got, const Rgba& want) {
        return got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a;
    };
    EXPECT_TRUE(same(decoded[0], rgba(255, 2, 2)));
    EXPECT_TRUE(same(decoded[3], rgba(255, 131, 2)));
    EXPECT_TRUE(same(decoded[7], rgba(255, 2, 2)));
    EXPECT_TRUE(same(decoded[8], rgba(0, 0, 253)));
    EXPECT_TRUE(same(decoded[15], rgba(0, 0, 253)));
}

}  // namespace
}  // namespace kite::basis
