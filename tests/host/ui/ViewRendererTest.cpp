/*
 * Renders small view trees into an image in memory and judges them by single pixels or by how many
 * pixels carry ink. The windows get no background here, so alpha alone tells whether something was
 * drawn. Sizes are given in points and multiplied by the scale, which lets the text tests compare
 * the same label at several pixel densities.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/ui/GradientLayer.h"
#include "host/ui/Label.h"
#include "host/ui/ShapeLayer.h"
#include "host/ui/TextLayout.h"
#include "host/ui/ViewRenderer.h"
#include "host/ui/Window.h"

namespace kite {
namespace host {
namespace {

struct Rgba {
    int r, g, b, a;
};

// Unpremultiplied channels of one pixel of a cairo image.
Rgba pixel(const Image& image, int x, int y) {
    // Alpha is the top byte, followed by red, green and blue.
    const uint32_t p = image.pixelAt(x, y);
    const int a = static_cast<int>(p >> 24);
    // Cairo stores colours multiplied by alpha, and dividing undoes that: half-transparent white
    // is stored as 128 with alpha 128, and 128 x 255 / 128 gives 255 again. Alpha 0 is handled
    // apart to avoid dividing by zero.
    auto channel = [a](uint32_t v) { return a == 0 ? 0 : static_cast<int>((v & 0xFF) * 255 / a); };
    return Rgba{channel(p >> 16), channel(p >> 8), channel(p), a};
}

TEST(ViewRendererTest, CornersBordersAndGradientsShowWhereTheyShould) {
    Window window(Rect{{0, 0}, {100, 100}});
    auto card = std::make_shared<View>(Rect{{10, 10}, {80, 80}});
    card->setBackgroundColor(Color::white());
    card->getLayer().setCornerRadius(10);
    window.addSubview(card);
    auto gradient = std::make_shared<GradientLayer>();
    // Sublayers are placed relative to the card, which starts at (10, 10), so the gradient covers
    // y 50 to 90 in the window.
    gradient->setFrame(Rect{{0, 40}, {80, 40}});
    gradient->setColors({Color::fromRgb(213, 36, 42), Color::fromRgb(155, 40, 45)});
    // The points are fractions of the layer, so this gradient runs from left to right and the
    // height of a sample does not matter.
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 0});
    card->getLayer().addSublayer(gradient);
    auto line = std::make_shared<ShapeLayer>();
    // Height 20 in the card is 30 in the window. At a width of 2 the stroke reaches from 29 to 31
    // and covers pixel row 30 completely.
    line->setPath(BezierPath::line({0, 20}, {80, 20}));
    line->setStrokeColor(Color{0, 0, 1, 1});
    line->setFillColor(Color::clear());
    line->setLineWidth(2);
    card->getLayer().addSublayer(line);

    const auto image = ViewRenderer::renderWindows({&window}, Size{100, 100}, 1.0);
    struct Case {
        const char* where;
        int x, y;
        Rgba expected;
    };
    // The gradient samples lie just inside its ends. At x 88 it is about 98 percent through, so
    // red is near 156 instead of 155, which the tolerance of 3 below allows.
    const std::vector<Case> cases = {
        {"rounded-off corner", 10, 10, {0, 0, 0, 0}},
        {"inside the card", 50, 15, {255, 255, 255, 255}},
        {"the line", 50, 30, {0, 0, 255, 255}},
        {"gradient start", 11, 70, {213, 36, 42, 255}},
        {"gradient end", 88, 60, {155, 40, 45, 255}},
    };
    for (const Case& c : cases) {
        const Rgba got = pixel(*image, c.x, c.y);
        EXPECT_NEAR(got.r, c.expected.r, 3) << c.where;
        EXPECT_NEAR(got.g, c.expected.g, 3) << c.where;
        EXPECT_NEAR(got.b, c.expected.b, 3) << c.where;
        EXPECT_NEAR(got.a, c.expected.a, 3) << c.where;
    }
}

TEST(ViewRendererTest, AShadowFallsBesideTheViewUnlessItClipsToItsBounds) {
    Window window(Rect{{0, 0}, {100, 100}});
    auto card = std::make_shared<View>(Rect{{20, 20}, {40, 40}});
    card->setBackgroundColor(Color::white());
    card->getLayer().setShadowOpacity(0.5);
    // The card spans 20 to 60 and its shadow 26 to 66, so 63 is outside the card but within the
    // shadow, while 17 is clear of both, blur included.
    card->getLayer().setShadowOffset(Size{6, 6});
    card->getLayer().setShadowRadius(2);
    window.addSubview(card);
    // Renders afresh on each call, so a change made to the card in between is seen.
    auto shaded = [&window](int x, int y) {
        return pixel(*ViewRenderer::renderWindows({&window}, Size{100, 100}, 1.0), x, y).a;
    };
    // Below-right of the card, where its offset shadow lies; nothing above-left.
    EXPECT_GT(shaded(63, 63), 60);
    EXPECT_EQ(shaded(17, 17), 0);
    // The shadow lies outside the card's bounds, so clipping to them removes it.
    card->getLayer().setMasksToBounds(true);
    EXPECT_EQ(shaded(63, 63), 0);
}

TEST(ViewRendererTest, ChineseTextIsMeasuredAndDrawnWithTheBundledFonts) {
    TextLayout::Style style;
    style.font = Font::boldSystemFont(16);
    const Size size = TextLayout::measure("温馨提示", style);
    // Four ideographs of a 16-point font are about 64 points wide.
    EXPECT_GT(size.width, 56);
    EXPECT_LT(size.width, 72);
    // Wrapping at a narrow width makes the text taller, not wider.
    style.wrapWidth = 40;
    // Two 16-point ideographs fit in 40 points and a third would need 48, so eight of them take
    // four lines, well over twice the height of one.
    const Size wrapped = TextLayout::measure("温馨提示温馨提示", style);
    EXPECT_LE(wrapped.width, 40);
    EXPECT_GT(wrapped.height, size.height * 2);

    Window window(Rect{{0, 0}, {100, 30}});
    auto label = std::make_shared<Label>(Rect{{0, 0}, {100, 30}});
    label->setText("温馨提示");
    label->setTextColor(Color::black());
    window.addSubview(label);
    const auto image = ViewRenderer::renderWindows({&window}, Size{100, 30}, 2.0);
    int inked = 0;
    for (int y = 0; y < image->getPixelHeight(); ++y) {
        // Counts the pixels that are more than half covered, out of 200 by 60 at scale 2.
        for (int x = 0; x < image->getPixelWidth(); ++x) inked += pixel(*image, x, y).a > 128 ? 1 : 0;
    }
    // Glyphs, not the empty boxes of a missing font, which ink only their outlines.
    EXPECT_GT(inked, 400);
}

// A title laid into exactly its measured width must draw whole on a screen of any scale:
// a code button's "40s" came out as "4…" at scale 2 when measuring and drawing disagreed.
TEST(ViewRendererTest, TextDrawnInItsMeasuredWidthIsNotCutAtAnyScale) {
    TextLayout::Style style;
    for (double points : {12.0, 13.0, 15.0})
    for (const char* text : {"40s", "60s", "获取验证码", "13800138000,欢迎您回来"}) {
        style.font = Font::systemFont(points);
        // Measured once, without a scale, so this one width has to suffice at all three scales
        // below.
        const Size size = TextLayout::measure(text, style);
        // Draws the text alone into a frame and returns its ink, which makes a cut or shortened
        // text show up as a lower count.
        auto inkAt = [&](double scale, Rect frame, TextAlignment alignment) {
            Window window(Rect{{0, 0}, {300, 30}});
            auto label = std::make_shared<Label>(frame);
            label->setFont(style.font);
            label->setText(text);
            label->setTextColor(Color::black());
            label->setTextAlignment(alignment);
            window.addSubview(label);
            const auto image = ViewRenderer::renderWindows({&window}, Size{300, 30}, scale);
            int inked = 0;
            for (int y = 0; y < image->getPixelHeight(); ++y) {
                for (int x = 0; x < image->getPixelWidth(); ++x) inked += pixel(*image, x, y).a > 100 ? 1 : 0;
            }
            return inked;
        };
        for (double scale : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(points) + " points at scale " + std::to_string(scale));
            // The reference: a frame as wide as the window, where the text has room to spare.
            const int whole = inkAt(scale, Rect{{0, 0}, {300, 30}}, TextAlignment::Left);
            const int fitted = inkAt(scale, Rect{{0, 0}, {size.width, 30}}, TextAlignment::Center);
            // Without this, two empty drawings would count as equal.
            EXPECT_GT(whole, 0);
            // Centring can shift glyphs by part of a pixel and change their soft edges, so 5
            // percent plus 2 pixels is allowed: 22 for a count of 400. Losing a character of these
            // short texts costs more than that.
            EXPECT_NEAR(fitted, whole, whole / 20 + 2);
        }
    }
}

}  // namespace
}  // namespace host
}  // namespace kite
