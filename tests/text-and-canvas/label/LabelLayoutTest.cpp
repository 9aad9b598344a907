/*
 * Checks the geometry a label layout computes, before anything is drawn: line breaks, alignment,
 * spacing, clamping, shrinking and the reported content size. A test fills the layout record and
 * calls layOut, which builds a new layout and keeps the last size it reports. The test then reads
 * lines and quads and compares them with the record or with the metrics of the atlas letters.
 * References into a layout end with the next layOut, so values needed for a later comparison are
 * copied first.
 */
#include "LabelTestSupport.h"
#include "tests/renderer/gfx/GfxTestSupport.h"

#include "text-and-canvas/label/LabelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace kite {
namespace {

struct ContentSize {
    float width;
    float height;
};

class LabelLayoutTest : public renderer::test::GfxTest {
protected:
    // Atlas pages and mesh buffers go before the device does.
    void TearDown() override {
        layout.reset();
        GfxTest::TearDown();
    }
    LabelLayout& layOut(const std::string& text, float fontSize = 20, float retina = 0) {
        layout = std::make_unique<LabelLayout>();
        // Cleared for each layout, so a size reported by an earlier one cannot pass for a new
        // report.
        reported.reset();
        // Installed before init, because init already lays the text out and may report the size.
        layout->setContentSizeReporter([this](float w, float h) { reported = ContentSize{w, h}; });
        EXPECT_TRUE(layout->init(test::kSansPath, text, &info, fontSize, retina));
        return *layout;
    }
    // Looks the letter up in the current layout's atlas, so layOut has to come first. The metrics
    // are in the atlas's font size; for a retina layout they still need the layout's scale.
    const AtlasLetter& letter(char32_t c) {
        const auto& atlas = layout->getAtlas();
        const AtlasLetter* found = atlas->getFontAtlas()->getOrLoadLetter(c, atlas->getFont().get());
        EXPECT_NE(found, nullptr);
        return *found;
    }
    const std::vector<TextLine>& lines() const { return layout->getLines(); }
    // The visible quads' box with their line offsets applied.
    Rect inkBox() const {
        // Inverted infinities let the first visible quad set all four sides; with no visible quad
        // the box is not finite.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const TextLine& line : lines()) {
            if (line.hidden) continue;
            for (const LetterQuad& q : line.letters) {
                if (q.hidden) continue;
                x0 = std::min(x0, q.rect.x + line.offset.x);
                y0 = std::min(y0, q.rect.y + line.offset.y);
                x1 = std::max(x1, q.rect.x + q.rect.width + line.offset.x);
                y1 = std::max(y1, q.rect.y + q.rect.height + line.offset.y);
            }
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // The vertical bounds of a line are relative to the line itself, so the offset is added to
    // compare lines with each other.
    static float centreY(const TextLine& line) { return (line.minY + line.maxY) / 2 + line.offset.y; }

    LabelLayoutInfo info = test::defaultLayoutInfo();
    std::unique_ptr<LabelLayout> layout;
    // Empty until the reporter is called, which tells no report apart from a reported size of
    // zero.
    std::optional<ContentSize> reported;
};

// Line breaking: line feeds, carriage returns, wrapping by character.
struct BreakCase {
    const char* name;
    const char* text;
    int8_t overflow;
    bool wrap;
    float width;
    std::vector<size_t> quadsPerLine;
};

class LineBreakTest : public LabelLayoutTest, public ::testing::WithParamInterface<BreakCase> {};

// The height of 500 is far more than these few lines of 24 need, so the width alone decides the
// breaks.
TEST_P(LineBreakTest, QuadsPerLine) {
    const BreakCase& c = GetParam();
    info.overflow = c.overflow;
    info.wrap = c.wrap;
    info.width = c.width;
    info.height = 500;
    info.lineHeight = 24;
    layOut(c.text);
    std::vector<size_t> counts;
    for (const TextLine& line : lines()) counts.push_back(line.letters.size());
    EXPECT_EQ(counts, c.quadsPerLine);
}

// Overflow is 0 for none, 1 for clamp, 2 for shrink and 3 for resize height; the last wraps even
// with the flag off. A character wider than the box is still placed, but on a new line, so "W" in
// 5 units gives an empty line and then one quad. Some literals are split before a "b" because that
// letter would otherwise be read as another digit of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreakTest,
    ::testing::Values(BreakCase{"LineFeedSplits", "ab\ncd", 0, false, 0, {2, 2}},
                      BreakCase{"LoneLineFeedGivesTwoEmptyLines", "\n", 0, false, 0, {0, 0}},
                      BreakCase{"CarriageReturnStaysOnTheLine", "a\rb", 0, false, 0, {2}},
                      BreakCase{"NoWrapWithoutOverflow", "abcdefgh", 0, true, 30, {8}},
                      BreakCase{"NoWrapWhenShrinking", "abcdefgh", 2, true, 30, {8}},
                      BreakCase{"ClampWrapsOnlyWhenAsked", "abcdefgh", 1, false, 30, {8}},
                      BreakCase{"ClampWithWrapWraps", "abcdefgh", 1, true, 30, {2, 2, 3, 1}},
                      BreakCase{"ResizeHeightAlwaysWraps", "abcdefgh", 3, false, 30, {2, 2, 3, 1}},
                      BreakCase{"TooWideCharacterFollowsAnEmptyLine", "W", 3, false, 5, {0, 1}},
                      BreakCase{"MissingGlyphsAreSkipped", "a\xe4\xb8\xad" "b\xf0\x9f\x9a\x80", 0, false, 0, {2}},
                      BreakCase{"MalformedBytesAreDropped", "a\xff\xc3" "b", 0, false, 0, {2}}),
    [](const ::testing::TestParamInfo<BreakCase>& p) { return std::string(p.param.name); });

TEST_F(LabelLayoutTest, CarriageReturnDrawsOverTheLineStart) {
    layOut("a\rb");
    const auto& q = lines()[0].letters;
    // The carriage return puts the pen back at the start of the line. The advance of "a" therefore
    // drops out, and the two quads differ only by their own left bearings.
    EXPECT_FLOAT_EQ(q[1].rect.x - q[0].rect.x, letter('b').rect.x - letter('a').rect.x);
}

TEST_F(LabelLayoutTest, WrappedLinesStayWithinTheBox) {
    info.overflow = 3;
    info.width = 30;
    info.lineHeight = 24;
    layOut("abcdefgh");
    for (const TextLine& line : lines()) EXPECT_LE(line.width(), 30.0f);
}

struct ContentSizeCase {
    int8_t overflow;
    bool reported;
    bool widthIsBox;
};

class ContentSizeTest : public LabelLayoutTest, public ::testing::WithParamInterface<ContentSizeCase> {};

TEST_P(ContentSizeTest, AutoSizedLabelsReportTheirSize) {
    info.overflow = GetParam().overflow;
    info.width = 400;
    info.height = 100;
    info.lineHeight = 25;
    layOut("ab\nlonger line\n");
    ASSERT_EQ(reported.has_value(), GetParam().reported);
    // Nothing more to compare for clamped and shrunk labels, whose box is fixed by the record.
    if (!reported) return;
    const float widest = lines()[1].width();
    EXPECT_FLOAT_EQ(reported->width, GetParam().widthIsBox ? 400.0f : widest);
    // The trailing line feed opens a third, empty line, so the height is 3 * 25 = 75.
    EXPECT_FLOAT_EQ(reported->height, 75.0f);
}

INSTANTIATE_TEST_SUITE_P(Overflow, ContentSizeTest,
                         ::testing::Values(ContentSizeCase{0, true, false}, ContentSizeCase{1, false, false},
                                           ContentSizeCase{2, false, false}, ContentSizeCase{3, true, true}));

TEST_F(LabelLayoutTest, LoneLineFeedIsTwoLinesHigh) {
    info.lineHeight = 30;
    layOut("\n");
    ASSERT_TRUE(reported.has_value());
    EXPECT_FLOAT_EQ(reported->height, 60.0f);
}

// Alignment of a clamped label: the text touches the side of the box it is aligned to,
// or sits in its middle, wherever the anchor is.
struct AlignCase {
    int8_t halign;
    int8_t valign;
    float anchorX;
    float anchorY;
};

class AlignmentTest : public LabelLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignmentTest, TextMeetsTheAlignedEdgesOfTheBox) {
    const AlignCase& c = GetParam();
    info.overflow = 1;
    info.width = 300;
    info.height = 200;
    info.lineHeight = 24;
    info.halign = c.halign;
    info.valign = c.valign;
    info.anchorX = c.anchorX;
    info.anchorY = c.anchorY;
    layOut("Hello");
    const Rect ink = inkBox();
    // The anchor is the origin, so the box lies around it. For an anchor of (0.25, 0.75) the 300
    // by 200 box runs from -75 to 225 across and from -150 to 50 upwards.
    const float left = -c.anchorX * 300, right = left + 300, bottom = -c.anchorY * 200, top = bottom + 200;
    // For both directions 1 is the middle; 0 is left or top, and 2 is right or bottom.
    if (c.halign == 0) {
        EXPECT_NEAR(ink.x, left, 1e-3);
    }
    if (c.halign == 2) {
        EXPECT_NEAR(ink.x + ink.width, right, 1e-3);
    }
    if (c.halign == 1) {
        EXPECT_NEAR(ink.x + ink.width / 2, (left + right) / 2, 1e-3);
    }
    if (c.valign == 0) {
        EXPECT_NEAR(ink.y + ink.height, top, 1e-3);
    }
    if (c.valign == 2) {
        EXPECT_NEAR(ink.y, bottom, 1e-3);
    }
    if (c.valign == 1) {
        EXPECT_NEAR(ink.y + ink.height / 2, (bottom + top) / 2, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, AlignmentTest,
                         ::testing::Values(AlignCase{0, 0, 0.5f, 0.5f}, AlignCase{2, 2, 0.5f, 0.5f},
                                           AlignCase{1, 1, 0.5f, 0.5f}, AlignCase{0, 2, 0.0f, 0.0f},
                                           AlignCase{2, 0, 1.0f, 1.0f}, AlignCase{1, 0, 0.25f, 0.75f}));

TEST_F(LabelLayoutTest, LinesAreLineHeightApart) {
    info.lineHeight = 37;
    layOut("ab\ncd\nef");
    ASSERT_EQ(lines().size(), 3u);
    // The centres of the lines' own bounds are compared, not their baselines, so this also fixes
    // how lines with different ascenders and descenders are placed.
    EXPECT_NEAR(centreY(lines()[0]) - centreY(lines()[1]), 37.0f, 1e-3);
    EXPECT_NEAR(centreY(lines()[1]) - centreY(lines()[2]), 37.0f, 1e-3);
}

TEST_F(LabelLayoutTest, LetterSpacingWidensEveryAdvance) {
    layOut("Hxxx");
    std::vector<float> plain;
    // Copied out, since the second layOut destroys the layout these quads belong to.
    for (const LetterQuad& q : lines()[0].letters) plain.push_back(q.rect.x);
    info.spaceX = 5;
    layOut("Hxxx");
    const auto& spaced = lines()[0].letters;
    // Spacing adds up along the line: the four letters move by 0, 5, 10 and 15, and the first one
    // stays where it was.
    for (size_t i = 0; i < spaced.size(); ++i) EXPECT_FLOAT_EQ(spaced[i].rect.x - plain[i], 5.0f * i);
}

TEST_F(LabelLayoutTest, KerningPullsPairsTogether) {
    layOut("AV");
    const auto& q = lines()[0].letters;
    const int kerning = layout->getAtlas()->getFont()->getKerning('A', 'V');
    // The font must really kern this pair, or the check below would pass without kerning being
    // applied.
    ASSERT_LT(kerning, 0);
    // From the pen at "A" to the pen at "V" is the advance plus the negative kerning; the
    // difference of the two left bearings turns that into a distance between quads.
    EXPECT_FLOAT_EQ(q[1].rect.x - q[0].rect.x,
                    letter('A').xAdvance + kerning + letter('V').rect.x - letter('A').rect.x);
}

TEST_F(LabelLayoutTest, LinesBelowTheBaselineMeasureTheirOwnBounds) {
    layOut("_");
    const TextLine& line = lines()[0];
    const LetterQuad& q = line.letters[0];
    // The underscore lies wholly below the baseline. Bounds that started from zero would report a
    // top of 0 here instead of the quad's own negative one.
    ASSERT_LT(q.rect.y + q.rect.height, 0.0f);
    EXPECT_EQ(line.maxY, q.rect.y + q.rect.height);
    EXPECT_EQ(line.minY, q.rect.y);
}

TEST_F(LabelLayoutTest, DistanceFieldQuadsCoverTheirBorder) {
    layOut("H");
    const Rect plain = lines()[0].letters[0].rect;
    info.outlineSize = 2;
    layOut("H");
    // Taken after the second layOut, so it is the border of the letter in the outlined label's
    // atlas.
    const int border = letter('H').border;
    ASSERT_GE(border, 3);
    const Rect field = lines()[0].letters[0].rect;
    // The quad grows by the border on each side: with a border of 3 it starts 3 units further left
    // and lower and is 6 units wider and higher.
    EXPECT_FLOAT_EQ(field.x, plain.x - border);
    EXPECT_FLOAT_EQ(field.y, plain.y - border);
    EXPECT_FLOAT_EQ(field.width, plain.width + 2 * border);
    EXPECT_FLOAT_EQ(field.height, plain.height + 2 * border);
}

TEST_F(LabelLayoutTest, RetinaSizeRasterisesLargerAndScalesDown) {
    layOut("H", 20, 40);
    EXPECT_EQ(layout->getAtlas()->getFontSize(), 40.0f);
    // Rasterised at 40 for a label of 20, so quads are the atlas letter's size times 20 / 40.
    EXPECT_FLOAT_EQ(layout->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(lines()[0].letters[0].rect.height, letter('H').rect.height * 0.5f);
}

TEST_F(LabelLayoutTest, UnderlineIsThreePiecesAcrossTheLine) {
    info.underline = 1;
    layOut("Hello\n\nab");
    const float g = letter('_').rect.width;
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_TRUE(lines()[1].letters.empty());  // nothing to underline
    for (size_t j : {size_t(0), size_t(2)}) {
        const auto& q = lines()[j].letters;
        const size_t n = q.size();
        ASSERT_GE(n, 3u);
        // The last three quads of a line are the underline's left end, middle and right end; this
        // is the length from the first to the last.
        const float lw = q[n - 1].rect.x + q[n - 1].rect.width - q[n - 3].rect.x;
        EXPECT_FLOAT_EQ(q[n - 3].rect.width, 0.3f * g);
        // The ends take 0.3 of the underscore's width each and the middle stretches over the rest.
        // With g = 10 and a length of 50 the pieces are 3, 44 and 3 wide, and the middle samples
        // the remaining 0.4 of the texture.
        EXPECT_FLOAT_EQ(q[n - 2].rect.width, lw - 0.6f * g);
        EXPECT_FLOAT_EQ(q[n - 1].rect.width, 0.3f * g);
        EXPECT_FLOAT_EQ(q[n - 2].uv.width, 0.4f * letter('_').uv.width);
    }
}

TEST_F(LabelLayoutTest, ShrinkFitsAWideBlockIntoTheBox) {
    info.overflow = 2;
    info.height = 500;
    info.width = 1000;
    layOut("Hello world");
    EXPECT_EQ(layout->getShrinkScale(), 1.0f);  // small enough already
    const float blockWidth = lines()[0].width();
    info.width = blockWidth / 2;
    layOut("Hello world");
    EXPECT_NEAR(layout->getShrinkScale(), 0.5f, 1.0f / blockWidth);
    // The scaled width is cut to a whole number before dividing. A block 101 wide in a box of 50.5
    // gets 50 / 101, about 0.495, hence the tolerance of one unit in the check above.
    EXPECT_FLOAT_EQ(layout->getShrinkScale(), std::trunc(blockWidth / 2) / blockWidth);
}

TEST_F(LabelLayoutTest, ShrinkingNothingOrIntoNothingStaysFinite) {
    info.overflow = 2;
    info.width = 100;
    info.height = 100;
    layOut("");
    EXPECT_EQ(layout->getShrinkScale(), 1.0f);
    layOut("   ");  // blank glyphs: a block without width
    EXPECT_TRUE(std::isfinite(layout->getShrinkScale()));
    // A box without width gives a scale of exactly zero, so an offset computed by dividing by the
    // scale would not be finite.
    info.width = 0;
    layOut("abc");
    EXPECT_EQ(layout->getShrinkScale(), 0.0f);
    for (const TextLine& line : lines()) {
        EXPECT_TRUE(std::isfinite(line.offset.x));
        EXPECT_TRUE(std::isfinite(line.offset.y));
    }
}

TEST_F(LabelLayoutTest, ClampCutsQuadsAndTheirTextureCoordinates) {
    info.overflow = 1;
    info.halign = 0;
    info.width = 300;
    info.height = 10;  // lower than the glyphs
    info.lineHeight = 24;
    layOut("H");
    const TextLine& line = lines()[0];
    // With a zero offset the quad's rect is already in box coordinates, so the 10 units it keeps
    // run from -5 to 5.
    EXPECT_EQ(line.offset, Vec2(0, 0));
    const LetterQuad& q = line.letters[0];
    const AtlasLetter& h = letter('H');
    ASSERT_FALSE(q.hidden);
    EXPECT_FLOAT_EQ(q.rect.height, 10.0f);
    EXPECT_NEAR(q.rect.y, -5.0f, 1e-4);
    EXPECT_FLOAT_EQ(q.rect.width, h.rect.width);
    EXPECT_FLOAT_EQ(q.uv.x, h.uv.x);
    EXPECT_FLOAT_EQ(q.uv.width, h.uv.width);
    // Texture coordinates are cut in the same proportion as the quad. A glyph 16 high would keep
    // 10 / 16 of its texture height and lose 3 / 16 at each end.
    EXPECT_NEAR(q.uv.height, h.uv.height * 10 / h.rect.height, 1e-6);
    // Centred vertically: the cut is shared by top and bottom.
    EXPECT_NEAR(q.uv.y - h.uv.y, (h.uv.height - q.uv.height) / 2, 1e-6);
}

TEST_F(LabelLayoutTest, ClampHidesLinesOutsideTheBox) {
    info.overflow = 1;
    info.valign = 0;
    info.width = 300;
    info.height = 30;
    info.lineHeight = 40;
    layOut("a\nb\nc");
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_FALSE(lines()[0].hidden);
    // At 40 units a line, the third one starts about 80 below the top of a box only 30 high. The
    // second line is left unchecked.
    EXPECT_TRUE(lines()[2].hidden);
}

// A script's accidental huge string is cut at 65,536 characters, whole ones, with a line.
TEST_F(LabelLayoutTest, TextsLongerThanTheLimitAreCut) {
    struct Case {
        const char* name;
        std::string text;
        size_t quads;
        bool logged;
    };
    const auto repeated = [](const std::string& unit, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += unit;
        return text;
    };
    const Case cases[] = {
        {"at the limit", std::string(LabelLayout::kLongestText, 'a'), LabelLayout::kLongestText, false},
        {"one more", std::string(LabelLayout::kLongestText + 1, 'a'), LabelLayout::kLongestText, true},
        {"two-byte characters", repeated("\xc3\xa9", 100000), LabelLayout::kLongestText, true},
        {"malformed bytes do not count", std::string(100, '\xff') + std::string(LabelLayout::kLongestText, 'a'),
         LabelLayout::kLongestText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message from one case cannot count for the next.
        renderer::test::CapturedLog log;
        layOut(c.text);
        size_t quads = 0;
        for (const TextLine& line : lines()) quads += line.letters.size();
        EXPECT_EQ(quads, c.quads);
        EXPECT_EQ(log.text().find("Label: a text of") != std::string::npos, c.logged) << log.text();
    }
}

TEST_F(LabelLayoutTest, RecordWithGarbageIsReadSafely) {
    info.width = NAN;
    info.height = INFINITY;
    info.lineHeight = -INFINITY;
    info.anchorX = NAN;
    info.spaceX = NAN;
    info.overflow = 77;
    info.valign = -5;
    info.halign = 100;
    info.wrap = 0xFF;
    info.underline = 0xAB;
    layOut("ab\ncd");
    for (const TextLine& line : lines()) {
        EXPECT_TRUE(std::isfinite(line.offset.x));
        EXPECT_TRUE(std::isfinite(line.offset.y));
    }
    EXPECT_TRUE(reported.has_value());  // unknown overflow counts as none
}

TEST_F(LabelLayoutTest, SetStringLaysOutOnlyWhenNeeded) {
    layOut("ab");
    // Emptying the lines leaves a mark: they come back only if the text is laid out again. The
    // same string does that only when forced, a different one without being forced.
    layout->getLines().clear();
    layout->setString("ab", false);
    EXPECT_TRUE(lines().empty());
    layout->setString("ab", true);
    EXPECT_EQ(lines().size(), 1u);
    layout->setString("abc", false);
    EXPECT_EQ(lines()[0].letters.size(), 3u);
}

TEST_F(LabelLayoutTest, UnloadableFontLaysOutNothing) {
    renderer::test::CapturedLog quiet;
    LabelLayout broken;
    EXPECT_FALSE(broken.init("/nonexistent.ttf", "abc", &info, 20, 0));
    // A failed init still counts as done, so later updates go on failing quietly and leave the
    // lines empty.
    EXPECT_TRUE(broken.isInited());
    EXPECT_FALSE(broken.updateContent());
    EXPECT_TRUE(broken.getLines().empty());
}

}  // namespace
}  // namespace kite
