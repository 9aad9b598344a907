/*
 * Checks how a canvas strokes lines and paints with gradients by reading single pixels back. Each
 * test draws on a fresh canvas, then calls pixel() or alpha(), which flush it and read the bitmap
 * its callback delivered. Expected values come from geometry: a stroke spreads half its width to
 * either side of the path, and pixel (x, y) is the unit square starting at that point. Path and
 * style stay on the canvas between calls, so the order of calls matters.
 */
#include "tests/text-and-canvas/canvas/CanvasTestSupport.h"

#include "text-and-canvas/canvas/CanvasGradient.h"

#include <gtest/gtest.h>

#include <memory>

namespace kite {
namespace {

using CanvasStroke = CanvasFixture;

// Begins a new path, so a second call strokes its own line and not the earlier ones too.
void strokeLine(CanvasRenderingContext2D& canvas, float x0, float y0, float x1, float y1) {
    canvas.beginPath();
    canvas.moveTo(x0, y0);
    canvas.lineTo(x1, y1);
    canvas.stroke();
}

TEST_F(CanvasStroke, LineWidthSetsTheThickness) {
    canvas.setLineWidth(4.0f);
    strokeLine(canvas, 2, 10, 30, 10);
    // A width of 4 centred on y = 10 covers 8 to 12: rows 8 to 11 in full, and nothing of rows 7
    // and 12.
    for (int y = 8; y < 12; ++y) {
        EXPECT_EQ(pixel(15, y), (Rgba{0, 0, 0, 255})) << "row " << y;
    }
    EXPECT_EQ(alpha(15, 7), 0);
    EXPECT_EQ(alpha(15, 12), 0);
}

TEST_F(CanvasStroke, StrokeWithoutSaveDrawsIntoTheCanvas) {
    canvas.setStrokeStyle("blue");
    canvas.setLineWidth(2.0f);
    strokeLine(canvas, 0, 20, 40, 20);
    EXPECT_EQ(pixel(20, 19), (Rgba{0, 0, 255, 255}));
}

TEST_F(CanvasStroke, BeginPathStartsANewPath) {
    canvas.setLineWidth(2.0f);
    canvas.setStrokeStyle("red");
    strokeLine(canvas, 0, 10, 40, 10);
    canvas.setStrokeStyle("blue");
    strokeLine(canvas, 0, 30, 40, 30);
    EXPECT_EQ(pixel(20, 9), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(20, 29), (Rgba{0, 0, 255, 255}));
}

TEST_F(CanvasStroke, WithoutBeginPathTheEarlierSegmentsAreStrokedAgain) {
    canvas.setLineWidth(2.0f);
    canvas.setStrokeStyle("red");
    canvas.moveTo(0, 10);
    canvas.lineTo(40, 10);
    canvas.stroke();
    canvas.setStrokeStyle("blue");
    canvas.moveTo(0, 30);
    canvas.lineTo(40, 30);
    canvas.stroke();
    // The path still holds the first line when blue is set, so the second stroke() paints over the
    // red.
    EXPECT_EQ(pixel(20, 9), (Rgba{0, 0, 255, 255}));
}

TEST_F(CanvasStroke, FillingARectangleLeavesThePathAlone) {
    canvas.setLineWidth(2.0f);
    canvas.moveTo(0, 10);
    canvas.lineTo(40, 10);
    canvas.fillRect(30, 30, 2, 2);
    canvas.stroke();
    EXPECT_EQ(alpha(20, 9), 255);
    EXPECT_EQ(alpha(20, 30), 0);
}

struct CapCase {
    const char* cap;
    int alphaPastTheEnd;     // pixel (31, 10): just past the end of a line ending at x = 30
    int alphaAtTheCorner;    // pixel (31, 8): the corner the square cap fills and the round cap misses
};

class CanvasLineCap : public CanvasFixture, public testing::WithParamInterface<CapCase> {};

TEST_P(CanvasLineCap, ShapesTheLineEnds) {
    canvas.setLineCap(GetParam().cap);
    canvas.setLineWidth(6.0f);
    strokeLine(canvas, 10, 10, 30, 10);
    // The stroke covers y from 7 to 13, and a cap can reach 3 beyond x = 30. The centre of pixel
    // (32, 7) is 2.5 off the line's end both ways, or 3.54 away, so a square cap fills it and a
    // round one of radius 3 barely touches it.
    EXPECT_NEAR(alpha(30, 10), GetParam().alphaPastTheEnd, 40);
    EXPECT_NEAR(alpha(32, 7), GetParam().alphaAtTheCorner, 40);
}

INSTANTIATE_TEST_SUITE_P(Caps, CanvasLineCap, testing::Values(
    CapCase{"butt", 0, 0},
    CapCase{"square", 255, 255},
    CapCase{"round", 255, 0}));

struct JoinCase {
    const char* join;
    int alphaAtTheOuterCorner;  // pixel (32, 32), inside the miter square only
};

class CanvasLineJoin : public CanvasFixture, public testing::WithParamInterface<JoinCase> {};

TEST_P(CanvasLineJoin, ShapesTheCorner) {
    canvas.setLineJoin(GetParam().join);
    canvas.setLineWidth(6.0f);
    canvas.moveTo(10, 30);
    canvas.lineTo(30, 30);
    canvas.lineTo(30, 10);
    canvas.stroke();
    // The outer corner is (33, 33). A bevel cuts along x + y = 63, short of this pixel, while a
    // round join reaches just past its near corner, 2.83 from (30, 30), hence the small value of
    // 30.
    EXPECT_NEAR(alpha(32, 32), GetParam().alphaAtTheOuterCorner, 40);
    EXPECT_EQ(alpha(30, 30), 255);
}

INSTANTIATE_TEST_SUITE_P(Joins, CanvasLineJoin, testing::Values(
    JoinCase{"miter", 255},
    JoinCase{"bevel", 0},
    JoinCase{"round", 30}));

class CanvasGradientFill : public CanvasFixture {
protected:
    CanvasGradientFill() : CanvasFixture(11.0f, 2.0f) {}
};

TEST_F(CanvasGradientFill, InterpolatesBetweenStops) {
    std::unique_ptr<CanvasGradient> gradient(canvas.createLinearGradient(0, 0, 11, 0));
    ASSERT_NE(gradient, nullptr);
    gradient->addColorStop(0.0f, "red");
    gradient->addColorStop(1.0f, "blue");
    canvas.setFillStyle(*gradient);
    canvas.fillRect(0, 0, 11, 2);
    // Colours are taken at pixel centres: 0.5 / 11 gives about 243 red and 12 blue on the left,
    // and 5.5 / 11 an even mix.
    const Rgba left = pixel(0, 0);
    const Rgba middle = pixel(5, 0);
    const Rgba right = pixel(10, 0);
    EXPECT_GT(left[0], 230);
    EXPECT_LT(left[2], 25);
    EXPECT_NEAR(middle[0], 128, 8);
    EXPECT_NEAR(middle[2], 128, 8);
    EXPECT_LT(right[0], 25);
    EXPECT_GT(right[2], 230);
    EXPECT_EQ(middle[3], 255);
}

TEST_F(CanvasGradientFill, StrokesWithAGradientToo) {
    std::unique_ptr<CanvasGradient> gradient(canvas.createLinearGradient(0, 0, 11, 0));
    gradient->addColorStop(0.0f, "#0f0");
    gradient->addColorStop(1.0f, "#0f0");
    canvas.setStrokeStyle(*gradient);
    canvas.setLineWidth(2.0f);
    strokeLine(canvas, 0, 1, 11, 1);
    EXPECT_EQ(pixel(5, 0), (Rgba{0, 255, 0, 255}));
}

struct UnpaintableCase {
    const char* name;
    float x1;
    bool withStops;
};

class CanvasEmptyGradient : public CanvasGradientFill, public testing::WithParamInterface<UnpaintableCase> {};

TEST_P(CanvasEmptyGradient, PaintsNothing) {
    std::unique_ptr<CanvasGradient> gradient(canvas.createLinearGradient(0, 0, GetParam().x1, 0));
    if (GetParam().withStops) {
        gradient->addColorStop(0.0f, "red");
    }
    // An offset above 1 must not count as a stop, so the case without the red stop at 0 has
    // nothing to paint with.
    gradient->addColorStop(1.5f, "red");
    canvas.setFillStyle(*gradient);
    canvas.fillRect(0, 0, 11, 2);
    EXPECT_EQ(alpha(5, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Gradients, CanvasEmptyGradient, testing::Values(
    UnpaintableCase{"no stops in range", 11.0f, false},
    UnpaintableCase{"equal end points", 0.0f, true}),
    [](const testing::TestParamInfo<UnpaintableCase>& info) { return info.param.x1 == 0.0f ? "EqualEnds" : "NoStops"; });

TEST_F(CanvasGradientFill, StopsAddedAfterAssignmentDoNotChangeTheStyle) {
    std::unique_ptr<CanvasGradient> gradient(canvas.createLinearGradient(0, 0, 11, 0));
    gradient->addColorStop(0.0f, "red");
    canvas.setFillStyle(*gradient);
    gradient->addColorStop(1.0f, "blue");
    canvas.fillRect(0, 0, 11, 2);
    // Red is the only stop the style knew when it was set, so it fills the whole width; with the
    // later stop this pixel would be nearly blue.
    EXPECT_EQ(pixel(10, 0), (Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace kite
