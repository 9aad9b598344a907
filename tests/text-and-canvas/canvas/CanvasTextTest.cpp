/*
 * Checks canvas text from the font string to the drawn ink. The first groups set a font and read
 * the parsed name, size and weight, or the font file fontconfig resolves, through impl(). The
 * later ones measure and draw with DejaVu fonts and compare against numbers worked out from their
 * font units, 2048 to the em. Drawn text is judged by inkBox(), whose right and bottom are
 * inclusive, so the tests add 1 to get the far edge. Two tests swap process-wide state, the script
 * family lookup and the current fontconfig configuration, and put it back before checking results.
 */
#include "tests/text-and-canvas/canvas/CanvasTestSupport.h"

#include "text-and-canvas/canvas/CanvasFontLocator.h"
#include "text-and-canvas/canvas/CanvasRenderingContext2DImpl.h"

#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kite {
namespace {

const char* const kDejaVuDir = KITE_TEST_FONT_DIR;

// Joins the strings without adding a separator, so the directory has to end in one.
std::string dejaVu(const char* file) {
    return std::string(kDejaVuDir) + file;
}

// A font string and what parsing it must give. The family keeps its quotes if the string had them.
struct FontCase {
    std::string font;
    std::string family;
    double size;
    bool bold;
};

// Google Test prints the parameter through this. Some strings are over a million characters long,
// so just the first 60 are shown, with the full length after them.
std::ostream& operator<<(std::ostream& os, const FontCase& c) {
    return os << '"' << c.font.substr(0, 60) << (c.font.size() > 60 ? "..." : "") << "\" (" << c.font.size()
              << " bytes)";
}

std::string repeated(char c, size_t count, const std::string& after = std::string()) {
    return std::string(count, c) + after;
}

class CanvasFontString : public testing::TestWithParam<FontCase> {};

// Reads the parsed values alone, so the families named here need not be installed.
TEST_P(CanvasFontString, GivesFamilySizeAndWeight) {
    CanvasRenderingContext2D canvas(10.0f, 10.0f);
    canvas.setFont(GetParam().font);
    EXPECT_EQ(canvas.impl().fontName(), GetParam().family);
    EXPECT_DOUBLE_EQ(canvas.impl().fontSize(), GetParam().size);
    EXPECT_EQ(canvas.impl().isBold(), GetParam().bold);
}

// A string that does not parse gives Arial at 30, not bold, as with "24px", which lacks a family,
// or a quoted name with a space after it. The size may start inside a word: "x12px 9px Arial"
// gives 12 and takes the next word, "9px", as the family. "7.px" is no size, so the search moves
// on to "8px". "bold" has to stand as its own word, so "bolder" and "boldbold" do not count. Fifty
// thousand digits overflow to infinity, hence HUGE_VAL.
INSTANTIATE_TEST_SUITE_P(Fonts, CanvasFontString, testing::Values(
    FontCase{"10px sans-serif", "sans-serif", 10.0, false},
    FontCase{"bold 24px Arial", "Arial", 24.0, true},
    FontCase{"italic bold 12.5px DejaVu-Serif", "DejaVu-Serif", 12.5, true},
    FontCase{"24px", "Arial", 30.0, false},
    FontCase{"24 px Arial", "Arial", 30.0, false},
    FontCase{"bolder 16px Arial", "Arial", 16.0, false},
    FontCase{"18px \"DejaVu Serif\"", "\"DejaVu Serif\"", 18.0, false},
    FontCase{"", "Arial", 30.0, false},
    FontCase{"12px \"DejaVu Serif\" ", "Arial", 30.0, false},
    FontCase{"12px \"\"", "Arial", 30.0, false},
    FontCase{"x12px 9px Arial", "9px", 12.0, false},
    FontCase{"boldbold 7.px 8px Mono", "Mono", 8.0, false},
    // Script text of any length is read without exhausting the stack.
    FontCase{repeated('1', 50000, "px Arial"), "Arial", HUGE_VAL, false},
    FontCase{"bold" + repeated(' ', 50000, "12px Arial"), "Arial", 12.0, true},
    FontCase{repeated(' ', 50000, "12px"), "Arial", 30.0, false},
    FontCase{"12px" + repeated(' ', 50000, "Arial"), "Arial", 12.0, false},
    FontCase{"12px " + repeated('A', 1 << 20), repeated('A', 1 << 20), 12.0, false},
    FontCase{"12px \"" + repeated('a', 1 << 20, "\""), "\"" + repeated('a', 1 << 20, "\""), 12.0, false},
    FontCase{"12px \"" + repeated('a', 1 << 20), "Arial", 30.0, false}));

struct FileCase {
    const char* font;
    const char* file;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << '"' << c.font << '"';
}

class CanvasFontFile : public testing::TestWithParam<FileCase> {};

// Compares full paths, so fontconfig must find the DejaVu files in the test font directory and not
// another installed copy.
TEST_P(CanvasFontFile, ResolvesThroughFontconfig) {
    CanvasRenderingContext2D canvas(10.0f, 10.0f);
    canvas.setFont(GetParam().font);
    EXPECT_EQ(canvas.impl().resolvedFontFile(), dejaVu(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Families, CanvasFontFile, testing::Values(
    FileCase{"20px \"DejaVu Sans\"", "DejaVuSans.ttf"},
    FileCase{"bold 20px \"DejaVu Sans\"", "DejaVuSans-Bold.ttf"},
    FileCase{"20px serif", "DejaVuSerif.ttf"},
    FileCase{"20px \"DejaVu Serif\"", "DejaVuSerif.ttf"},
    FileCase{"bold 20px \"DejaVu Sans Mono\"", "DejaVuSansMono-Bold.ttf"},
    FileCase{"20px monospace", "DejaVuSansMono.ttf"}));

TEST(CanvasFontFallback, UnknownFamilyUsesTheSystemFont) {
    CanvasRenderingContext2D unknown(10.0f, 10.0f);
    CanvasRenderingContext2D system(10.0f, 10.0f);
    unknown.setFont("20px NoSuchFamilyAnywhere");
    system.setFont("20px sans-serif");
    // Without this check two empty paths would compare equal and the test would pass with no font
    // found at all.
    EXPECT_FALSE(unknown.impl().resolvedFontFile().empty());
    EXPECT_EQ(unknown.impl().resolvedFontFile(), system.impl().resolvedFontFile());
}

TEST(CanvasFontFallback, ScriptLoadedNamesMapToTheirRegisteredFamily) {
    CanvasFontLocator::setScriptFamilyLookup(
        [](const std::string& name) { return name == "GameTitle" ? std::string("DejaVu Serif") : std::string(); });
    CanvasRenderingContext2D canvas(10.0f, 10.0f);
    canvas.setFont("20px GameTitle");
    // The path is read while the lookup is still installed. The lookup is shared by all canvases,
    // so it is removed straight afterwards to keep it from later tests.
    const std::string file = canvas.impl().resolvedFontFile();
    CanvasFontLocator::setScriptFamilyLookup(nullptr);
    EXPECT_EQ(file, dejaVu("DejaVuSerif.ttf"));
}

// Fonts added to the current fontconfig configuration after the font was set (as
// jsb.loadFont does) are found at the next use, not only after setting the font again.
TEST(CanvasFontFallback, FontsAddedLaterAreFoundAtTheNextUse) {
    // Takes a reference of its own, so the original configuration outlives the time in which the
    // empty one is current and can be restored below.
    FcConfig* original = FcConfigReference(nullptr);
    FcConfig* empty = FcConfigCreate();
    ASSERT_TRUE(FcConfigSetCurrent(empty));
    CanvasRenderingContext2D canvas(10.0f, 10.0f);
    canvas.setFont("20px \"DejaVu Serif\"");
    const Size before = canvas.measureText("Kite");
    const std::string fileBefore = canvas.impl().resolvedFontFile();
    // Adds the file to the configuration that is already current. setFont() is not called again,
    // so the second measurement has to notice the change by itself.
    ASSERT_TRUE(FcConfigAppFontAddFile(empty, reinterpret_cast<const FcChar8*>(dejaVu("DejaVuSerif.ttf").c_str())));
    const Size after = canvas.measureText("Kite");
    const std::string fileAfter = canvas.impl().resolvedFontFile();
    // The original has to be current again before the two references held here, from
    // FcConfigReference and FcConfigCreate, are given up. The results were copied to locals, so
    // checking them can wait until then.
    FcConfigSetCurrent(original);
    FcConfigDestroy(original);
    FcConfigDestroy(empty);
    EXPECT_EQ(before.width, 0.0f);
    EXPECT_TRUE(fileBefore.empty());
    EXPECT_GT(after.width, 0.0f);
    EXPECT_EQ(fileAfter, dejaVu("DejaVuSerif.ttf"));
}

class CanvasText : public CanvasFixture {
protected:
    CanvasText() : CanvasFixture(200.0f, 100.0f) { canvas.setFont("20px \"DejaVu Sans\""); }
};

// At 20px the line height is 20 * 2384 / 2048 = 23.28 and the advance of "m" is 20 * 1995 / 2048 =
// 19.48. Three letters must measure three times one, so advances are not rounded to whole pixels.
TEST_F(CanvasText, MeasureGivesAdvanceAndLineHeight) {
    const Size one = canvas.measureText("m");
    const Size three = canvas.measureText("mmm");
    EXPECT_NEAR(three.width, 3 * one.width, 0.01);
    // DejaVu Sans: ascent 1901 and descent 483 font units of 2048 per em.
    EXPECT_NEAR(one.height, 20.0 * (1901 + 483) / 2048.0, 0.05);
    EXPECT_NEAR(one.width, 20.0 * 1995 / 2048.0, 0.05);
}

// DejaVu Sans Mono has no U+01C4; a font that has it fills in, rather than the
// monospaced missing-glyph box.
TEST_F(CanvasText, CharactersMissingFromTheFontComeFromAFallbackFont) {
    canvas.setFont("20px \"DejaVu Sans Mono\"");
    const float monospacedAdvance = canvas.measureText("M").width;
    // All glyphs of a monospaced font share one advance, its missing-glyph box included, so a
    // different width shows that another font supplied the character. The private-use U+10FFFD is
    // expected in no font and keeps the box's width.
    EXPECT_NE(canvas.measureText("\u01C4").width, monospacedAdvance);
    EXPECT_FLOAT_EQ(canvas.measureText("\U0010FFFD").width, monospacedAdvance);
}

TEST_F(CanvasText, LineBreaksAreMeasuredAsSpaces) {
    EXPECT_FLOAT_EQ(canvas.measureText("a\nb").width, canvas.measureText("a b").width);
}

TEST_F(CanvasText, MalformedUtf8IsMeasuredWithoutTheBadBytes) {
    // The literal is split because a hex escape takes in all hex digits that follow, and "c" is
    // one. The byte 0xFF never occurs in valid UTF-8.
    EXPECT_FLOAT_EQ(canvas.measureText("ab\xFF" "c").width, canvas.measureText("abc").width);
}

TEST_F(CanvasText, MalformedUtf8IsNotDrawn) {
    canvas.flush();
    testing::internal::CaptureStderr();
    canvas.fillText("ab\xFF", 10, 50);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Unlike measuring, drawing drops the whole string, the valid "ab" included. The expected text
    // stops just before the bad byte.
    EXPECT_THAT(errors, testing::HasSubstr("CanvasRenderingContext2D::fillText failed to convert text to UTF8\n  text:\"ab"));
    EXPECT_TRUE(inkBox().empty());
}

TEST_F(CanvasText, EmptyTextChangesNothing) {
    // Clears whatever is pending on the new canvas, so that a pending change afterwards could come
    // only from the two text calls.
    canvas.flush();
    canvas.fillText("", 10, 50);
    canvas.strokeText("", 10, 50);
    EXPECT_FALSE(canvas.hasPendingChanges());
}

TEST_F(CanvasText, StrokeTextDrawsOutlinesInTheStrokeStyle) {
    canvas.setFont("60px \"DejaVu Sans\"");
    canvas.setStrokeStyle("#00f");
    canvas.setLineWidth(2.0f);
    canvas.setTextBaseline("top");
    canvas.strokeText("O", 10, 10);
    const InkBox box = inkBox();
    ASSERT_FALSE(box.empty());
    const int centreX = (box.left + box.right) / 2;
    const int centreY = (box.top + box.bottom) / 2;
    EXPECT_EQ(alpha(centreX, centreY), 0);  // the counter of the O stays empty
    int blueSeen = 0;
    for (int x = box.left; x <= box.right; ++x) {
        const Rgba p = pixel(x, centreY);
        // Counts only fully covered pixels, since antialiased edges have a lower alpha. The row
        // through the middle crosses both sides of the O.
        blueSeen += (p[3] == 255 && p[2] == 255 && p[0] == 0) ? 1 : 0;
    }
    EXPECT_GT(blueSeen, 0);
}

struct PlacementCase {
    const char* align;
    const char* baseline;
    float boxLeftFactor;  // box left = x - width * factor
    float boxTopFactor;   // box top = y - height * factor
};

std::ostream& operator<<(std::ostream& os, const PlacementCase& c) {
    return os << c.align << '/' << c.baseline;
}

// Inherits the 200 by 100 canvas and the 20px DejaVu Sans font, on which the pixel tolerances
// below depend.
class CanvasTextPlacement : public CanvasText, public testing::WithParamInterface<PlacementCase> {};

// The ink of "Hgy" (an ascender and descenders) lies inside the measured box placed by
// textAlign and textBaseline, and reaches close to its sides.
TEST_P(CanvasTextPlacement, InkLiesInsideTheMeasuredBox) {
    const PlacementCase& c = GetParam();
    canvas.setTextAlign(c.align);
    canvas.setTextBaseline(c.baseline);
    const float x = 100.0f;
    const float y = 50.0f;
    const Size size = canvas.measureText("Hgy");
    canvas.fillText("Hgy", x, y);
    const InkBox ink = inkBox();
    ASSERT_FALSE(ink.empty());
    // For "middle" the box is 23.28 high, so its top is 50 - 11.64 = 38.36. The ink may then start
    // between 37.36 and 44.36: one pixel is allowed outside the box, and 4 across or 6 down inside
    // it for the space around the glyphs.
    const float left = x - size.width * c.boxLeftFactor;
    const float top = y - size.height * c.boxTopFactor;
    EXPECT_GE(ink.left, left - 1.0f);
    EXPECT_LE(ink.right + 1, left + size.width + 1.0f);
    EXPECT_GE(ink.top, top - 1.0f);
    EXPECT_LE(ink.bottom + 1, top + size.height + 1.0f);
    EXPECT_LE(ink.left, left + 4.0f);
    EXPECT_GE(ink.right + 1, left + size.width - 4.0f);
    EXPECT_LE(ink.top, top + 6.0f);
    EXPECT_GE(ink.bottom + 1, top + size.height - 6.0f);
}

INSTANTIATE_TEST_SUITE_P(AlignAndBaseline, CanvasTextPlacement, testing::Values(
    PlacementCase{"left", "top", 0.0f, 0.0f},
    PlacementCase{"start", "top", 0.0f, 0.0f},
    PlacementCase{"center", "top", 0.5f, 0.0f},
    PlacementCase{"right", "top", 1.0f, 0.0f},
    PlacementCase{"end", "top", 1.0f, 0.0f},
    PlacementCase{"left", "middle", 0.0f, 0.5f},
    PlacementCase{"center", "middle", 0.5f, 0.5f},
    PlacementCase{"right", "bottom", 1.0f, 1.0f},
    PlacementCase{"left", "bottom", 0.0f, 1.0f}));

struct BaselineCase {
    const char* baseline;
    double baselineBelowY;  // in font sizes
};

std::ostream& operator<<(std::ostream& os, const BaselineCase& c) {
    return os << c.baseline;
}

class CanvasTextBaseline : public CanvasText, public testing::WithParamInterface<BaselineCase> {};

// DejaVu Sans's typographic ascender and descender (1556 and 492 font units) divide its
// em square; "H" stands on the baseline and reaches its cap height, 1493 font units.
constexpr double kDejaVuEmAbove = 1556.0 / 2048.0;

// With "top" the baseline is 50 + 20 * 0.7598 = 65.2, so the last inked row is 65, and the cap
// height of 14.58 puts the first at floor(50.62) = 50. For a whole number such as 50, ceil(50) - 1
// = 49 keeps the ink above the baseline.
TEST_P(CanvasTextBaseline, PutsTheBaselineAtTheEmSquarePosition) {
    canvas.setTextBaseline(GetParam().baseline);
    canvas.fillText("H", 100, 50);
    const InkBox ink = inkBox();
    ASSERT_FALSE(ink.empty());
    const double baseline = 50 + 20 * GetParam().baselineBelowY;
    EXPECT_EQ(ink.bottom, static_cast<int>(std::ceil(baseline)) - 1);
    EXPECT_EQ(ink.top, static_cast<int>(std::floor(baseline - 20 * 1493 / 2048.0)));
}

// The middle of the em square is half a font size below its top and the bottom a whole one, so
// "bottom" is negative: the baseline lies 4.8 pixels above y.
INSTANTIATE_TEST_SUITE_P(Baselines, CanvasTextBaseline, testing::Values(
    BaselineCase{"alphabetic", 0.0},
    BaselineCase{"top", kDejaVuEmAbove},
    BaselineCase{"middle", kDejaVuEmAbove - 0.5},
    BaselineCase{"bottom", kDejaVuEmAbove - 1.0}));

TEST_F(CanvasText, FillTextUsesTheFillStyle) {
    canvas.setFont("40px \"DejaVu Sans\"");
    canvas.setFillStyle("#0f0");
    canvas.setTextBaseline("top");
    canvas.fillText("I", 20, 10);
    const InkBox ink = inkBox();
    ASSERT_FALSE(ink.empty());
    // The middle of the ink box falls within the stem of the "I", away from antialiased edges, so
    // the colour can be compared exactly.
    EXPECT_EQ(pixel((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), (Rgba{0, 255, 0, 255}));
}

}  // namespace
}  // namespace kite
