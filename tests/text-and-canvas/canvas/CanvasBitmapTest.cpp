/*
 * Checks the bitmap a 2D canvas hands to its callback: its size, when it is delivered, and the
 * pixels left by fills, clears, compositing and unusable input. Drawing calls collect until a
 * flush, which delivers the result once. Three parameterised suites run one body over a table
 * each, for alpha forms, style properties and composite operations. The style and line width tests
 * draw nothing and only read settings back.
 */
#include "tests/text-and-canvas/canvas/CanvasTestSupport.h"

#include "text-and-canvas/canvas/CanvasRenderingContext2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace kite {
namespace {

using CanvasBitmap = CanvasFixture;

TEST(CanvasBitmapSize, ZeroSizedCanvasGetsOnePixel) {
    CanvasRenderingContext2D canvas(0.0f, 0.0f);
    // Starting at -1 tells a callback that never ran from one that was given no bytes.
    int64_t size = -1;
    canvas.setCanvasBufferUpdatedCallback([&](const Data& data) { size = data.getSize(); });
    canvas.flush();
    EXPECT_EQ(size, 4);
}

TEST_F(CanvasBitmap, SizeChangeDeliversAnEmptyBitmapOfTheNewSize) {
    canvas.fillRect(0, 0, 40, 40);
    canvas.setWidth(100.0f);
    canvas.flush();
    // Only the width was set, so the height is still 40 and the size is 100 * 40 * 4 = 16000
    // bytes. The black fill made before the change would have left alpha bytes of 255 among them.
    ASSERT_EQ(delivered.size(), 100u * 40u * 4u);
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), 0), static_cast<long>(delivered.size()));
}

TEST_F(CanvasBitmap, NonNumericSizesBecomeOnePixel) {
    canvas.setWidth(std::nanf(""));
    canvas.setHeight(-5.0f);
    canvas.flush();
    // NaN and -5 each turn into 1, and one pixel takes four bytes.
    EXPECT_EQ(delivered.size(), 4u);
}

TEST_F(CanvasBitmap, ABatchOfDrawingCallsIsDeliveredOnce) {
    // Gets any delivery still due for the new canvas out of the way, so that only those of the
    // batch are counted.
    canvas.flush();
    deliveries = 0;
    canvas.fillRect(0, 0, 5, 5);
    canvas.clearRect(1, 1, 1, 1);
    canvas.fillRect(10, 10, 5, 5);
    EXPECT_EQ(deliveries, 0);
    canvas.flush();
    EXPECT_EQ(deliveries, 1);
    // Nothing was drawn since the last flush, so this one must not deliver again.
    canvas.flush();
    EXPECT_EQ(deliveries, 1);
}

TEST_F(CanvasBitmap, FillBeforeAnyStyleIsOpaqueBlack) {
    canvas.fillRect(0, 0, 10, 10);
    EXPECT_EQ(pixel(5, 5), (Rgba{0, 0, 0, 255}));
}

TEST_F(CanvasBitmap, FillRectCoversExactlyItsPixels) {
    canvas.setFillStyle("red");
    canvas.fillRect(2, 3, 4, 5);
    // The rectangle covers x 2 to 5 and y 3 to 7. Its first and last pixels are checked, then
    // neighbours just outside at x 1, x 6 and y 8.
    EXPECT_EQ(pixel(2, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(5, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(1, 3), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(6, 7), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(2, 8), (Rgba{0, 0, 0, 0}));
}

TEST_F(CanvasBitmap, ClearRectClearsOnlyItsRectangle) {
    canvas.setFillStyle("#00ff00");
    canvas.fillRect(0, 0, 40, 40);
    canvas.clearRect(10, 10, 5, 5);
    EXPECT_EQ(pixel(10, 10), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(14, 14), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(9, 10), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(15, 14), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(30, 30), (Rgba{0, 255, 0, 255}));
}

TEST_F(CanvasBitmap, ClearRectOverPartOfAPixelClearsThatPart) {
    canvas.fillRect(0, 0, 40, 40);
    canvas.clearRect(10, 10, 0.5f, 5);
    // Half of column 10 is cleared, which leaves half of 255, or 127.5; the tolerance allows
    // rounding either way. The cleared rows are 10 to 14, so row 16 keeps its full alpha.
    EXPECT_NEAR(alpha(10, 12), 128, 1);
    EXPECT_EQ(alpha(11, 12), 255);
    EXPECT_EQ(alpha(10, 16), 255);
}

TEST_F(CanvasBitmap, EmptyClearRectClearsNothing) {
    canvas.fillRect(0, 0, 40, 40);
    canvas.clearRect(10, 10, 0, 5);
    EXPECT_EQ(alpha(10, 12), 255);
}

struct TranslucentCase {
    const char* style;
    bool premultiply;
    std::array<int, 4> expected;
};

class CanvasTranslucency : public CanvasFixture, public testing::WithParamInterface<TranslucentCase> {};

// Straight delivery undoes cairo's premultiplication; premultiplied delivery keeps it.
TEST_P(CanvasTranslucency, DeliversTheRequestedAlphaForm) {
    canvas.setPremultiply(GetParam().premultiply);
    canvas.setFillStyle(GetParam().style);
    canvas.fillRect(0, 0, 4, 4);
    const Rgba got = pixel(1, 1);
    // Rounding explains the tolerance of 1. An alpha of 0.25 is stored as 64, and a green of 128
    // is premultiplied to 128 * 64 / 255, about 32. Converting back gives 32 * 255 / 64 = 127.5,
    // not exactly 128.
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(got[c], GetParam().expected[c], 1) << "component " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Colors, CanvasTranslucency, testing::Values(
    TranslucentCase{"rgba(255, 0, 0, 0.5)", false, {255, 0, 0, 128}},
    TranslucentCase{"rgba(255, 0, 0, 0.5)", true, {128, 0, 0, 128}},
    TranslucentCase{"rgba(0, 128, 255, 0.25)", false, {0, 128, 255, 64}},
    TranslucentCase{"rgba(0, 128, 255, 0.25)", true, {0, 32, 64, 64}},
    TranslucentCase{"transparent", false, {0, 0, 0, 0}}));

// One property with its setter and getter, the value it starts with, one it takes and one it must
// ignore. A null rejected value skips that last step.
struct StyleCase {
    const char* name;
    std::function<void(CanvasRenderingContext2D&, const std::string&)> set;
    std::function<std::string(CanvasRenderingContext2D&)> get;
    const char* initial;
    const char* accepted;
    const char* rejected;
};

// GoogleTest uses this to print the parameter; without it, a failure would show the raw bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const StyleCase& c) {
    return os << c.name;
}

class CanvasStyleProperty : public testing::TestWithParam<StyleCase> {};

TEST_P(CanvasStyleProperty, GetterReturnsTheLastValueThatTookEffect) {
    CanvasRenderingContext2D canvas(10.0f, 10.0f);
    const StyleCase& c = GetParam();
    EXPECT_EQ(c.get(canvas), c.initial);
    c.set(canvas, c.accepted);
    EXPECT_EQ(c.get(canvas), c.accepted);
    if (c.rejected != nullptr) {
        // The accepted value differs from the initial one in each row, so a setter that fell back
        // to the default on bad input would be caught here.
        c.set(canvas, c.rejected);
        EXPECT_EQ(c.get(canvas), c.accepted);
    }
}

// Builds a row from the bare property name: # turns it into the label, and ## joins it to set and
// get, so Font calls setFont and getFont.
#define KITE_STYLE_CASE(property, initial, accepted, rejected)                                             \
    StyleCase{#property, [](CanvasRenderingContext2D& c, const std::string& v) { c.set##property(v); },     \
              [](CanvasRenderingContext2D& c) { return c.get##property(); }, initial, accepted, rejected}

INSTANTIATE_TEST_SUITE_P(Properties, CanvasStyleProperty, testing::Values(
    KITE_STYLE_CASE(Font, "10px sans-serif", "bold 24px Arial", nullptr),
    KITE_STYLE_CASE(TextAlign, "start", "center", "sideways"),
    KITE_STYLE_CASE(TextBaseline, "alphabetic", "top", "upward"),
    KITE_STYLE_CASE(FillStyle, "#000", "rgba(1, 2, 3, 0.5)", nullptr),
    KITE_STYLE_CASE(StrokeStyle, "#000", "hsl(120, 100%, 50%)", nullptr),
    KITE_STYLE_CASE(LineCap, "butt", "round", "pointy"),
    KITE_STYLE_CASE(LineJoin, "miter", "bevel", "curly"),
    KITE_STYLE_CASE(GlobalCompositeOperation, "source-over", "destination-over", "explode")));

#undef KITE_STYLE_CASE

TEST(CanvasLineWidth, IgnoresWidthsThatAreNotPositiveNumbers) {
    CanvasRenderingContext2D canvas(10.0f, 10.0f);
    EXPECT_EQ(canvas.getLineWidth(), 1.0f);
    // Not the default of 1, so a rejected width that reset the value would show.
    canvas.setLineWidth(3.5f);
    for (float rejected : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
        canvas.setLineWidth(rejected);
    }
    EXPECT_EQ(canvas.getLineWidth(), 3.5f);
}

struct CompositeCase {
    const char* operation;
    std::array<int, 4> expected;  // red drawn first, then blue over the same pixels
};

class CanvasComposite : public CanvasFixture, public testing::WithParamInterface<CompositeCase> {};

TEST_P(CanvasComposite, CombinesWithWhatIsThere) {
    canvas.setFillStyle("red");
    canvas.fillRect(0, 0, 10, 10);
    canvas.setGlobalCompositeOperation(GetParam().operation);
    canvas.setFillStyle("blue");
    canvas.fillRect(0, 0, 10, 10);
    // Both colours are opaque, so the comparison can be exact. Blue covers red, goes beneath it,
    // erases it, or is added to it channel by channel, which gives 255, 0, 255.
    EXPECT_EQ(pixel(5, 5), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, CanvasComposite, testing::Values(
    CompositeCase{"source-over", {0, 0, 255, 255}},
    CompositeCase{"destination-over", {255, 0, 0, 255}},
    CompositeCase{"destination-out", {0, 0, 0, 0}},
    CompositeCase{"lighter", {255, 0, 255, 255}}));

TEST_F(CanvasBitmap, RestoreWithoutSaveLeavesTheCanvasUsable) {
    canvas.restore();
    canvas.save();
    // Resized while a state is saved, so the next restore meets a bitmap other than the one it was
    // saved with. The restore after that has no save left to match.
    canvas.setWidth(20.0f);
    canvas.restore();
    canvas.restore();
    canvas.fillRect(0, 0, 5, 5);
    EXPECT_EQ(alpha(2, 2), 255);
}

TEST_F(CanvasBitmap, DrawingCallsWithNonFiniteCoordinatesAreSkipped) {
    canvas.fillRect(std::nanf(""), 0, 5, 5);
    canvas.fillRect(0, 0, INFINITY, 5);
    canvas.fillRect(0, 0, 5, 5);
    EXPECT_EQ(alpha(2, 2), 255);
    // Shows that the infinite width was skipped and not cut to the canvas, which would have filled
    // this pixel.
    EXPECT_EQ(alpha(20, 2), 0);
}

// Above 16,777,216 pixels (or what cairo takes) there is no bitmap: nothing is drawn or
// delivered, a line says why, and a later usable size works again.
TEST_F(CanvasBitmap, OversizedCanvasDrawsNothingAndDeliversNothing) {
    struct Case {
        float width;
        float height;
        const char* logged;
    };
    // 32768 x 1 is far below the pixel limit but one over the 32767 that cairo takes per side,
    // hence its different message. 4097 x 4096 is 16781312 pixels, one column too many.
    const Case cases[] = {
        {1e9f, 40.0f, "a 1000000000 x 40 bitmap is larger than the limit of 16777216 pixels"},
        {32768.0f, 1.0f, "cannot create a 32768 x 1 bitmap"},
        {32767.0f, 32767.0f, "a 32767 x 32767 bitmap is larger than the limit of 16777216 pixels"},
        {4097.0f, 4096.0f, "a 4097 x 4096 bitmap is larger than the limit of 16777216 pixels"},
        {20000.0f, 1000.0f, "a 20000 x 1000 bitmap is larger than the limit of 16777216 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        testing::internal::CaptureStdout();
        canvas.setWidth(c.width);
        canvas.setHeight(c.height);
        canvas.fillRect(0, 0, 5, 5);
        canvas.flush();
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_TRUE(delivered.empty());
        canvas.setWidth(8.0f);
        canvas.setHeight(8.0f);
        canvas.fillRect(0, 0, 5, 5);
        EXPECT_EQ(alpha(2, 2), 255);
    }
}

TEST_F(CanvasBitmap, ACanvasOfTheLargestAreaIsDrawn) {
    canvas.setWidth(4096.0f);
    canvas.setHeight(4096.0f);
    // 4096 x 4096 is exactly 16777216 pixels, so the limit itself is allowed. The square covers
    // 4090 to 4094 both ways, near the far corner, where a bitmap made too small would have no
    // pixels.
    canvas.fillRect(4090, 4090, 5, 5);
    EXPECT_EQ(alpha(4092, 4092), 255);
    EXPECT_EQ(delivered.size(), size_t(4096) * 4096 * 4);
}

}  // namespace
}  // namespace kite
