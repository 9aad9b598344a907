/*
 * Checks how glyph bitmaps are packed into atlas pages and how whole atlases are shared between
 * labels. The page tests append raw pixel blocks to a frame and read back the place, the buffer
 * and the dirty rectangle. The atlas tests add made-up solid glyphs, or let a counting font render
 * real ones, and then look the letters up. The cache tests load atlases through one shared cache
 * instance and compare pointers, so they keep an atlas alive for as long as they compare with it.
 * Both fixtures build on the graphics test fixture, since pages hand out textures.
 */
#include "LabelTestSupport.h"
#include "tests/renderer/gfx/GfxTestSupport.h"

#include "foundation/files/FileUtils.h"
#include "text-and-canvas/label/FontAtlas.h"
#include "text-and-canvas/label/FontFreeType.h"
#include "text-and-canvas/label/TTFLabelAtlasCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace kite {
namespace {

// The rectangle starts one pixel right of the pen and h above the baseline, and the advance is w +
// 1. A 10 x 12 glyph thus has the rectangle (1, -12, 10, 12) and advance 11. The uniform value
// lets a test tell from a single pixel which glyph was written.
std::shared_ptr<GlyphBitmap> solidGlyph(int w, int h, uint8_t value = 200) {
    return std::make_shared<GlyphBitmap>(std::vector<uint8_t>(size_t(w) * h, value), w, h,
                                         Rect(1, -float(h), float(w), float(h)), w + 1, GlyphPixelMode::Gray8, 0);
}

class FontAtlasTest : public renderer::test::GfxTest {
protected:
    // Atlas pages and mesh buffers go before the device does.
    void TearDown() override {
        atlas.reset();
        GfxTest::TearDown();
    }
    // The fixture owns the atlas, and a further call replaces it, so a reference from an earlier
    // call is no longer valid. Tests with several cases use this to start each one with an empty
    // atlas.
    FontAtlas& atlasOf(int pageSize) {
        atlas = std::make_unique<FontAtlas>(GlyphPixelMode::Gray8, pageSize, pageSize, false);
        atlas->init();
        return *atlas;
    }
    // A failed placement is reported but does not stop the test, which then compares the returned
    // rectangle as append left it.
    Rect placedAt(FontAtlasFrame& frame, int w, int h) {
        std::vector<uint8_t> pixels(size_t(w) * h, 1);
        Rect out;
        EXPECT_EQ(frame.append(w, h, pixels.data(), out), FontAtlasFrame::Placed);
        return out;
    }
    std::unique_ptr<FontAtlas> atlas;
};

TEST_F(FontAtlasTest, GlyphsArePackedTwoPixelsApartInRows) {
    FontAtlasFrame frame;
    frame.init(GlyphPixelMode::Gray8, 100, 100);
    // Each glyph starts two pixels after the end of the last: 2, then 2 + 30 + 2 = 34, then 34 +
    // 30 + 2 = 66. The next row starts at 2 + 20 + 2 = 24, since the height of 20 counts and not
    // the 5 of the last glyph.
    EXPECT_EQ(placedAt(frame, 30, 10), Rect(2, 2, 30, 10));
    EXPECT_EQ(placedAt(frame, 30, 20), Rect(34, 2, 30, 20));
    EXPECT_EQ(placedAt(frame, 30, 5), Rect(66, 2, 30, 5));
    // 96 + 30 + 2 passes the width: a new row under the tallest glyph of this one.
    EXPECT_EQ(placedAt(frame, 30, 5), Rect(2, 24, 30, 5));
}

TEST_F(FontAtlasTest, FullPageRefusesAndEmptyPageLimits) {
    FontAtlasFrame frame;
    frame.init(GlyphPixelMode::Gray8, 64, 64);
    // This glyph covers rows 2 to 41, so the next row would start at 44, and 44 + 30 passes the
    // page height of 64.
    placedAt(frame, 60, 40);
    std::vector<uint8_t> pixels(60 * 30, 1);
    Rect out;
    EXPECT_EQ(frame.append(60, 30, pixels.data(), out), FontAtlasFrame::PageFull);
    // The largest glyph for an empty page is 2 less than the page in width and 4 less in height,
    // here 62 x 60. One pixel more in either direction is refused.
    EXPECT_TRUE(frame.fitsEmptyPage(62, 60));
    EXPECT_FALSE(frame.fitsEmptyPage(63, 10));
    EXPECT_FALSE(frame.fitsEmptyPage(10, 61));
}

TEST_F(FontAtlasTest, PixelsLandAtTheirPlaceAndMarkTheRowsDirty) {
    FontAtlasFrame frame;
    frame.init(GlyphPixelMode::Gray8, 16, 16);
    // Asking for the texture is also what clears the dirty mark, so the flag is read after this
    // call and again around the last one.
    EXPECT_NE(frame.getTexture(), nullptr);
    EXPECT_FALSE(frame.isDirty());
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    Rect out;
    frame.append(3, 2, pixels.data(), out);
    frame.append(2, 3, pixels.data(), out);
    const auto& buffer = frame.getBuffer();
    // The index is y * 16 + x. The 3 x 2 glyph lies at (2, 2), so its first byte is at (2, 2) and
    // its sixth at (4, 3).
    EXPECT_EQ(buffer[2 * 16 + 2], 1);
    EXPECT_EQ(buffer[3 * 16 + 4], 6);
    EXPECT_EQ(buffer[4 * 16 + 7], 5);  // second glyph at (7, 2), third row
    EXPECT_EQ(buffer[2 * 16 + 5], 0);  // the gap
    EXPECT_TRUE(frame.isDirty());
    // The union of (2, 2, 3, 2) and (7, 2, 2, 3) runs from column 2 to 8 and from row 2 to 4,
    // which gives 7 x 3 with the gap included.
    EXPECT_EQ(frame.getDirtyRect(), Rect(2, 2, 7, 3));
    EXPECT_NE(frame.getTexture(), nullptr);
    EXPECT_FALSE(frame.isDirty());
}

TEST_F(FontAtlasTest, LetterRecordsTextureCoordinatesWithHalfTexelMargin) {
    FontAtlas& a = atlasOf(1024);
    ASSERT_TRUE(a.addLetter('x', solidGlyph(10, 12)));
    const AtlasLetter* letter = a.getOrLoadLetter('x', nullptr);
    ASSERT_NE(letter, nullptr);
    EXPECT_TRUE(letter->valid);
    EXPECT_EQ(letter->textureIndex, 0);
    // The glyph is placed at (2, 2) and the margin is half a texel on each side: 2 - 0.5 = 1.5 for
    // the origin, 10 + 1 = 11 for the width and 12 + 1 = 13 for the height, each divided by the
    // page size.
    EXPECT_FLOAT_EQ(letter->uv.x, 1.5f / 1024);
    EXPECT_FLOAT_EQ(letter->uv.y, 1.5f / 1024);
    EXPECT_FLOAT_EQ(letter->uv.width, 11.0f / 1024);
    EXPECT_FLOAT_EQ(letter->uv.height, 13.0f / 1024);
    EXPECT_EQ(letter->rect, Rect(1, -12, 10, 12));
    EXPECT_EQ(letter->xAdvance, 11.0f);
    // Without a font there is nothing to render a new letter from, so an unknown character gives
    // null.
    EXPECT_EQ(a.getOrLoadLetter('y', nullptr), nullptr);
}

// After the 58 x 58 glyph the next free column is 2 + 58 + 2 = 62 and the next row is 62 as well,
// so a 20 x 20 glyph fits neither way. It opens page 1 and starts again at (2, 2), which is the
// pixel read from both buffers below.
TEST_F(FontAtlasTest, FullPageRollsOverToTheNextPage) {
    FontAtlas& a = atlasOf(64);
    ASSERT_TRUE(a.addLetter('a', solidGlyph(58, 58, 9)));
    ASSERT_TRUE(a.addLetter('b', solidGlyph(20, 20, 7)));
    EXPECT_EQ(a.getCurrentPageIndex(), 1);
    const AtlasLetter* b = a.getOrLoadLetter('b', nullptr);
    EXPECT_EQ(b->textureIndex, 1);
    EXPECT_FLOAT_EQ(b->uv.x, 1.5f / 64);
    EXPECT_FLOAT_EQ(b->uv.y, 1.5f / 64);
    // Both pages keep their own pixels and textures.
    EXPECT_EQ(a.getFrame(0).getBuffer()[2 * 64 + 2], 9);
    EXPECT_EQ(a.getFrame(1).getBuffer()[2 * 64 + 2], 7);
    EXPECT_NE(a.getFrame(0).getTexture(), nullptr);
    EXPECT_NE(a.getFrame(0).getTexture(), a.getFrame(1).getTexture());
}

TEST_F(FontAtlasTest, GlyphLargerThanAnEmptyPageIsRefusedWithALogLine) {
    FontAtlas& a = atlasOf(1024);
    // The capture must exist before the glyphs are added, because the refusals are logged during
    // addLetter.
    renderer::test::CapturedLog log;
    EXPECT_FALSE(a.addLetter('w', solidGlyph(1023, 10)));
    EXPECT_FALSE(a.addLetter('h', solidGlyph(10, 1021)));
    EXPECT_EQ(log.text(),
              "[error] glyph of 1023 x 10 pixels does not fit an empty 1024 x 1024 atlas page\n"
              "[error] glyph of 10 x 1021 pixels does not fit an empty 1024 x 1024 atlas page\n");
    // A refused glyph neither opens a new page nor leaves a letter behind. The 1022 x 1020 glyph
    // after it is exactly the limit for a 1024 page and still goes in.
    EXPECT_EQ(a.getCurrentPageIndex(), 0);
    EXPECT_EQ(a.getLetterCount(), 0u);
    EXPECT_TRUE(a.addLetter('m', solidGlyph(1022, 1020)));
}

TEST_F(FontAtlasTest, GlyphsThePageCannotShowAreSkipped) {
    FontAtlas& a = atlasOf(64);
    // The first glyph has a size but no usable pixel mode, the second holds 3 bytes where 4 x 4
    // needs 16. Neither they nor a null glyph may leave a letter.
    auto invalid = std::make_shared<GlyphBitmap>(std::vector<uint8_t>(), 4, 4, Rect(), 5, GlyphPixelMode::Invalid, 0);
    auto truncated = std::make_shared<GlyphBitmap>(std::vector<uint8_t>(3), 4, 4, Rect(), 5, GlyphPixelMode::Gray8, 0);
    EXPECT_FALSE(a.addLetter('i', invalid));
    EXPECT_FALSE(a.addLetter('t', truncated));
    EXPECT_FALSE(a.addLetter('n', nullptr));
    EXPECT_EQ(a.getLetterCount(), 0u);
    // A glyph of size 0 x 0 is accepted although its mode is Invalid, since it has no pixels to
    // place. Blanks such as the space depend on this.
    auto blank = std::make_shared<GlyphBitmap>(std::vector<uint8_t>(), 0, 0, Rect(), 5, GlyphPixelMode::Invalid, 0);
    EXPECT_TRUE(a.addLetter(' ', blank));
}

// Counts the glyphs the atlas asks FreeType for.
class CountingFont : public FontFreeType {
public:
    using FontFreeType::FontFreeType;
    // Counts before it delegates, so a request that yields no bitmap is counted too. The map is
    // mutable because the overridden method is const.
    std::shared_ptr<GlyphBitmap> getGlyphBitmap(char32_t code, bool distanceField) const override {
        ++renders[code];
        return FontFreeType::getGlyphBitmap(code, distanceField);
    }
    mutable std::map<char32_t, int> renders;
};

// A text is prepared, then each of its characters looked up, as a label lays it out; then
// the label gets the same text again. Every character is rendered once in all, whether it
// was placed, has no glyph, or is larger than an empty page.
TEST_F(FontAtlasTest, EachCharacterIsRenderedOnceWhetherPlacedOrNot) {
    // The expected renders map is compared whole, so a render of a character that is not listed
    // fails the case as well.
    struct Case {
        const char* name;
        float size;
        std::u32string text;
        std::map<char32_t, int> renders;
        size_t letters;
        size_t refusals;  // log lines
    };
    // "hello" has four different characters, hence four letters. The character without a glyph is
    // asked for once and leaves neither a letter nor a log line. The 200 large W's must end in one
    // render, one log line and no letter.
    const Case cases[] = {
        {"placed", 20, U"hello", {{'h', 1}, {'e', 1}, {'l', 1}, {'o', 1}}, 4, 0},
        {"no glyph", 20, U"h\U00004E2Dh\U00004E2D", {{'h', 1}, {0x4E2D, 1}}, 1, 0},
        {"larger than a page", 4096, std::u32string(200, 'W'), {{'W', 1}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Font and atlas are new for each case, so the counts and the remembered characters start
        // empty.
        CountingFont font(test::kSansPath, c.size);
        ASSERT_TRUE(font.loadFace());
        FontAtlas& a = atlasOf(1024);
        renderer::test::CapturedLog log;
        // A character that could not be placed has to be remembered like a placed one. Otherwise
        // each of the 200 lookups of 'W' in each of the two rounds would render and log it again.
        for (int text = 0; text < 2; ++text) {
            a.prepareLetters(c.text, &font);
            for (char32_t code : c.text) a.getOrLoadLetter(code, &font);
        }
        EXPECT_EQ(font.renders, c.renders);
        EXPECT_EQ(a.getLetterCount(), c.letters);
        const std::string logged = log.text();
        EXPECT_EQ(static_cast<size_t>(std::count(logged.begin(), logged.end(), '\n')), c.refusals) << logged;
    }
}

class TTFLabelAtlasCacheTest : public renderer::test::GfxTest {
protected:
    // The info is taken by value because the cache wants a pointer to it. Whatever the call does
    // to the copy, the fixture's plain info stays as it was.
    std::shared_ptr<TTFLabelAtlas> load(const std::string& path, float size, LabelLayoutInfo info) {
        return TTFLabelAtlasCache::getInstance()->load(path, &info, size);
    }
    LabelLayoutInfo plain = test::defaultLayoutInfo();
};

TEST_F(TTFLabelAtlasCacheTest, SameFontWholeSizeAndStyleShareOneAtlas) {
    // The fraction of the size is dropped, so 20.7 and 20.2 both become 20 and meet in one key,
    // while 21 gets an atlas of its own.
    auto first = load(test::kSansPath, 20.7f, plain);
    auto second = load(test::kSansPath, 20.2f, plain);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getFontSize(), 20.0f);
    EXPECT_NE(load(test::kSansPath, 21.0f, plain), first);
}

TEST_F(TTFLabelAtlasCacheTest, OutlinedAndBoldLabelsUseTheDistanceFieldAtlas) {
    LabelLayoutInfo outlined = plain;
    outlined.outlineSize = 2;
    LabelLayoutInfo bold = plain;
    bold.bold = 1;
    auto plainAtlas = load(test::kSansPath, 20, plain);
    auto outlinedAtlas = load(test::kSansPath, 20, outlined);
    ASSERT_NE(outlinedAtlas, nullptr);
    EXPECT_NE(plainAtlas, outlinedAtlas);
    EXPECT_FALSE(plainAtlas->getFontAtlas()->isDistanceField());
    EXPECT_TRUE(outlinedAtlas->getFontAtlas()->isDistanceField());
    // The key holds the whole size, the distance field flag and the path, but neither the outline
    // width nor the weight. A bold label and an outlined one of the same size therefore get the
    // same atlas.
    EXPECT_EQ(load(test::kSansPath, 20, bold), outlinedAtlas);
    EXPECT_EQ(TTFLabelAtlasCache::getInstance()->makeKey(test::kSansPath, 20, &bold),
              std::string("s:20/sdf:1/p:") + test::kSansPath);
}

TEST_F(TTFLabelAtlasCacheTest, RelativeAndAbsolutePathsResolveToOneKey) {
    // The search path lets the bare file name be found, and the key has to be made from the
    // resolved path for both loads to meet.
    FileUtils::getInstance()->addSearchPath(test::kFontDirectory);
    auto relative = load("DejaVuSans.ttf", 30, plain);
    auto absolute = load(test::kSansPath, 30, plain);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative, absolute);
}

TEST_F(TTFLabelAtlasCacheTest, AtlasDiesWithItsLastLabel) {
    auto atlas = load(test::kSansPath, 25, plain);
    ASSERT_NE(atlas, nullptr);
    // Three letters are put in so that a new atlas can be told from the old one, which would still
    // hold them.
    atlas->getFontAtlas()->prepareLetters(U"abc", atlas->getFont().get());
    ASSERT_EQ(atlas->getFontAtlas()->getLetterCount(), 3u);
    std::weak_ptr<TTFLabelAtlas> watch = atlas;
    atlas.reset();
    // The weak pointer expires only if the cache holds no owning reference itself. The load that
    // follows then has to build an empty atlas.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(load(test::kSansPath, 25, plain)->getFontAtlas()->getLetterCount(), 0u);
}

// Paths far longer than any fixed key buffer, equal up to their last characters.
TEST_F(TTFLabelAtlasCacheTest, LongPathsWithACommonPrefixKeepTheirOwnAtlases) {
    std::string directory = test::scratchDirectory("long-paths");
    // Three folder names of 200 letters each make the path longer than 600 characters. The two
    // font paths differ in just the digit before the extension, so a key cut short would mix them
    // up.
    for (int i = 0; i < 3; ++i) directory += std::string(200, char('a' + i)) + "/";
    std::filesystem::create_directories(directory);
    ASSERT_TRUE(test::copyFile(test::kSansPath, directory + "font-1.ttf"));
    ASSERT_TRUE(test::copyFile(test::kSerifPath, directory + "font-2.ttf"));
    auto sans = load(directory + "font-1.ttf", 20, plain);
    auto serif = load(directory + "font-2.ttf", 20, plain);
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(serif, nullptr);
    EXPECT_NE(sans, serif);
    EXPECT_EQ(serif->getFontPath(), directory + "font-2.ttf");
    const std::string key = TTFLabelAtlasCache::getInstance()->makeKey(directory + "font-2.ttf", 20, &plain);
    EXPECT_EQ(key, "s:20/sdf:0/p:" + directory + "font-2.ttf");
}

TEST_F(TTFLabelAtlasCacheTest, UnopenableFontsAndUnusableSizesGiveNoAtlas) {
    // Captures the error lines so that they stay out of the test output; their text is not
    // checked.
    renderer::test::CapturedLog quiet;
    EXPECT_EQ(load("/nonexistent/font.ttf", 20, plain), nullptr);
    // NaN fails each ordered comparison, so a plain range check can miss it. 0.5 is positive but
    // holds no whole pixel.
    for (float size : {NAN, INFINITY, -5.0f, 0.5f, 1e9f}) EXPECT_EQ(load(test::kSansPath, size, plain), nullptr);
}

}  // namespace
}  // namespace kite
