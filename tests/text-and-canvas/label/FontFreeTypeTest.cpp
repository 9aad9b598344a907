/*
 * Checks the loading of font files through FreeType, the glyph bitmaps and kerning read from a
 * face, and the distance fields made from glyphs. The loading tests copy, break or patch a real
 * font in a scratch folder and watch the font bytes that a process-wide library object shares
 * between faces. A face has to be loaded before glyphs or kerning are asked of it, so those tests
 * assert loadFace first. The distance field is tested twice: on real glyphs, against the plain
 * bitmap of the same character, and on small hand-made images given straight to the transform.
 */
#include "LabelTestSupport.h"

#include "text-and-canvas/label/DistanceFieldTransform.h"
#include "text-and-canvas/label/FontFreeType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace kite {
namespace {

using test::kSansPath;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The old content is dropped, and the stream closes on return, so a font loaded right after this
// call reads the complete file.
void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Font files store numbers with the high byte first. The casts through uint8_t matter because char
// may be signed, and a byte of 0x80 or more would otherwise spread its sign bit over the higher
// bytes. The bytes 00 01 02 03 give 0x00010203.
uint32_t bigEndian32(const std::vector<char>& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

uint16_t bigEndian16(const std::vector<char>& b, size_t at) {
    return static_cast<uint16_t>((uint8_t(b[at]) << 8) | uint8_t(b[at + 1]));
}

// The font with every character map relabelled as Macintosh Roman and without glyph
// names (from which FreeType would make up a Unicode map), so it has no Unicode map left.
std::vector<char> withoutUnicodeCharmap(std::vector<char> font) {
    // The table count is at byte 4. The 12-byte header is followed by records of 16 bytes with the
    // tag first and the table's offset at byte 8, so the third record starts at 12 + 32 = 44.
    const uint16_t tables = bigEndian16(font, 4);
    for (uint16_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * size_t(t);
        const std::string tag(font.data() + record, 4);
        if (tag == "post") {
            const size_t post = bigEndian32(font, record + 8);
            font[post] = 0;
            font[post + 1] = 3;  // version 3: no glyph names
            font[post + 2] = font[post + 3] = 0;
        }
        if (tag != "cmap") continue;
        const size_t cmap = bigEndian32(font, record + 8);
        const uint16_t maps = bigEndian16(font, cmap + 2);
        for (uint16_t m = 0; m < maps; ++m) {
            // The map records start 4 bytes into the table and are 8 bytes long. Only the platform
            // and encoding numbers in the first four bytes change. The offset in the last four
            // stays, so each record still leads to its map.
            const size_t entry = cmap + 4 + 8 * size_t(m);
            font[entry] = 0;
            font[entry + 1] = 1;  // platform: Macintosh
            font[entry + 2] = 0;
            font[entry + 3] = 0;  // encoding: Roman
        }
    }
    // Bytes were overwritten in place and none added or removed, so the table offsets and lengths
    // in the header still hold.
    return font;
}

class FontFreeTypeTest : public ::testing::Test {
protected:
    // Every test gets its own font paths, so the process-wide byte cache starts empty for them.
    void SetUp() override {
        directory = test::scratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string directory;
};

TEST_F(FontFreeTypeTest, FacesOfOneFileShareItsBytes) {
    const std::string path = directory + "Sans.ttf";
    ASSERT_TRUE(test::copyFile(kSansPath, path));
    // The read counter belongs to the whole process and other tests raise it too, so the test
    // compares the difference and not the total.
    const int readsBefore = FontFreeTypeLibrary::getInstance()->getFileReads();
    FontFreeType small(path, 12);
    FontFreeType large(path, 40);
    ASSERT_TRUE(small.loadFace());
    ASSERT_TRUE(large.loadFace());
    EXPECT_EQ(FontFreeTypeLibrary::getInstance()->getFileReads() - readsBefore, 1);
    EXPECT_GT(large.getLineHeight(), small.getLineHeight());
    EXPECT_EQ(FontFreeTypeLibrary::getInstance()->findFontData(path)->getSize(),
              static_cast<int64_t>(readAll(kSansPath).size()));
}

TEST_F(FontFreeTypeTest, MissingFontIsLookedUpAgainOnceItExists) {
    const std::string path = directory + "Later.ttf";
    ::testing::internal::CaptureStdout();
    // A failed attempt must not be remembered for the path, or the load after the copy would fail
    // as well. Each attempt uses a new font object, so what could carry over is the shared
    // library's state.
    EXPECT_FALSE(FontFreeType(path, 20).loadFace());
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("[error] failed to parse font " + path + "\n"), std::string::npos) << logged;
    // A hot update puts the file in place.
    ASSERT_TRUE(test::copyFile(kSansPath, path));
    EXPECT_TRUE(FontFreeType(path, 20).loadFace());
}

TEST_F(FontFreeTypeTest, BrokenFontIsReadAgainOnceReplaced) {
    const std::string path = directory + "Broken.ttf";
    // Unlike a missing file, this one can be read but not parsed. Its bytes must not be served
    // again for the same path once a good font has replaced them.
    writeAll(path, std::vector<char>(300, 'x'));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(FontFreeType(path, 20).loadFace());
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("[error] failed to parse font"), std::string::npos);
    ASSERT_TRUE(test::copyFile(kSansPath, path));
    EXPECT_TRUE(FontFreeType(path, 20).loadFace());
}

TEST_F(FontFreeTypeTest, FontWithoutUnicodeMapUsesItsFirstOtherMap) {
    const std::string path = directory + "Roman.ttf";
    writeAll(path, withoutUnicodeCharmap(readAll(kSansPath)));
    FontFreeType font(path, 20);
    ASSERT_TRUE(font.loadFace());
    // Platform 1 with encoding 0, as written into the patched records, is what FreeType reports as
    // Apple Roman. 'A' has code 65 both there and in Unicode, so the lookup must still find a
    // glyph.
    EXPECT_EQ(font.getEncoding(), FT_ENCODING_APPLE_ROMAN);
    EXPECT_NE(font.getGlyphBitmap('A', false), nullptr);
}

TEST_F(FontFreeTypeTest, UnusableSizesFailToLoad) {
    // NaN passes a check for size <= 0, because comparisons with it are false, and 1e30 is finite
    // but far beyond integer range. These need handling apart from zero and negative sizes.
    for (float size : {0.0f, -3.0f, NAN, INFINITY, 1e30f}) {
        EXPECT_FALSE(FontFreeType(kSansPath, size).loadFace()) << size;
    }
}

TEST_F(FontFreeTypeTest, KerningPerCharacter) {
    FontFreeType font(kSansPath, 40);
    ASSERT_TRUE(font.loadFace());
    EXPECT_LT(font.getKerning('A', 'V'), 0);
    EXPECT_EQ(font.getKerning('A', 0x4E2D), 0);  // no glyph for the CJK character
    // Entry i is the kerning between character i - 1 and character i, so the first entry is 0 and
    // the result is as long as the text. "AVA" gives 0, then the pair AV, then the pair VA.
    auto kerning = font.getHorizontalKerning(U"AVA");
    ASSERT_NE(kerning, nullptr);
    EXPECT_EQ((*kerning)[0], 0);
    EXPECT_EQ((*kerning)[1], font.getKerning('A', 'V'));
    EXPECT_EQ((*kerning)[2], font.getKerning('V', 'A'));
    EXPECT_EQ(*font.getHorizontalKerning(U"A"), std::vector<int>{0});
}

TEST_F(FontFreeTypeTest, FaceWithoutKerningTableGivesNoKerning) {
    FontFreeType mono(KITE_TEST_FONT_DIR "DejaVuSansMono.ttf", 20);
    ASSERT_TRUE(mono.loadFace());
    // Null stands for no kerning information at all, which differs from a vector of zeros. Callers
    // have to test for it before they index the result.
    EXPECT_EQ(mono.getHorizontalKerning(U"AV"), nullptr);
    EXPECT_EQ(FontFreeType(kSansPath, 20).getHorizontalKerning(U"AV"), nullptr);  // no face yet
}

TEST_F(FontFreeTypeTest, PlainGlyphIsItsBitmapOnThePen) {
    FontFreeType font(kSansPath, 40);
    ASSERT_TRUE(font.loadFace());
    auto glyph = font.getGlyphBitmap('H', false);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->getPixelMode(), GlyphPixelMode::Gray8);
    EXPECT_EQ(glyph->getBorder(), 0);
    // The data has one byte per pixel and no padding between rows, which is why the last check can
    // index it by y * width + x.
    EXPECT_EQ(glyph->getData().size(), size_t(glyph->getWidth()) * glyph->getHeight());
    EXPECT_GT(glyph->getXAdvance(), glyph->getWidth());
    // H stands on the baseline: its top bearing is its height.
    EXPECT_EQ(glyph->getRect().y, -glyph->getRect().height);
    // The rectangle and the bitmap width may differ by a fraction of a pixel, hence the tolerance.
    EXPECT_NEAR(glyph->getRect().width, glyph->getWidth(), 1.0f);
    // The middle of the cross bar is ink.
    const auto& d = glyph->getData();
    EXPECT_GT(d[size_t(glyph->getHeight() / 2) * glyph->getWidth() + glyph->getWidth() / 2], 200);
}

TEST_F(FontFreeTypeTest, CharactersWithoutGlyphGiveNothing) {
    FontFreeType font(kSansPath, 20);
    ASSERT_TRUE(font.loadFace());
    // The result is null and not the font's box for missing glyphs, with and without a distance
    // field. 0x10FFFF is the highest Unicode code point.
    EXPECT_EQ(font.getGlyphBitmap(0x4E2D, false), nullptr);   // CJK
    EXPECT_EQ(font.getGlyphBitmap(0x1F680, true), nullptr);   // emoji
    EXPECT_EQ(font.getGlyphBitmap(0x10FFFF, false), nullptr);
}

TEST_F(FontFreeTypeTest, SpaceHasAnAdvanceButNoPixels) {
    FontFreeType font(kSansPath, 20);
    ASSERT_TRUE(font.loadFace());
    auto space = font.getGlyphBitmap(' ', false);
    // A blank glyph is not null, which sets it apart from a character the font lacks. The product
    // is compared because one zero side is enough to leave no pixels.
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->getWidth() * space->getHeight(), 0);
    EXPECT_GT(space->getXAdvance(), 0);
}

// One character at one size. Together they decide how large the plain bitmap is, and from that how
// wide the border must be.
struct PadCase {
    char32_t code;
    float size;
};

class DistanceFieldPadTest : public ::testing::TestWithParam<PadCase> {};

// The spread is a fifth of the longer side, at least 3 pixels, on every side.
TEST_P(DistanceFieldPadTest, FieldGrowsByTwicePadEachWay) {
    FontFreeType font(kSansPath, GetParam().size);
    ASSERT_TRUE(font.loadFace());
    auto plain = font.getGlyphBitmap(GetParam().code, false);
    auto field = font.getGlyphBitmap(GetParam().code, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(field, nullptr);
    // The fifth is cut to a whole number: a longer side of 40 gives 8, while 2 gives 0 and is
    // raised to 3. Sides up to 19 pixels stay at 3, and 20 is the first to give 4.
    const int pad = std::max(3, int(0.2 * std::max(plain->getWidth(), plain->getHeight())));
    EXPECT_EQ(field->getBorder(), pad);
    EXPECT_EQ(field->getWidth(), plain->getWidth() + 2 * pad);
    EXPECT_EQ(field->getHeight(), plain->getHeight() + 2 * pad);
    EXPECT_EQ(field->getRect().width, plain->getRect().width + 2 * pad);
    EXPECT_EQ(field->getRect().height, plain->getRect().height + 2 * pad);
    // Width and height include the border, but x and the advance stay those of the plain glyph.
    // Code that places the field has to allow for the border itself, while the spacing of the text
    // does not change.
    EXPECT_EQ(field->getRect().x, plain->getRect().x);
    EXPECT_EQ(field->getXAdvance(), plain->getXAdvance());
    EXPECT_EQ(field->getData().size(), size_t(field->getWidth()) * field->getHeight());
}

// The small dot falls under the minimum border of 3, and the large W and the block take the border
// from their size.
INSTANTIATE_TEST_SUITE_P(Glyphs, DistanceFieldPadTest,
                         ::testing::Values(PadCase{'.', 12}, PadCase{'l', 20}, PadCase{'W', 60}, PadCase{0x2588, 40}));

// A full block: far inside is white, far outside black, and the edge about half way.
TEST(DistanceFieldGlyphTest, ValuesFollowTheDistanceToTheEdge) {
    // The block is a solid rectangle, so the middle row meets a single straight edge on its way
    // from the left border to the centre.
    FontFreeType font(kSansPath, 48);
    ASSERT_TRUE(font.loadFace());
    auto field = font.getGlyphBitmap(0x2588, true);
    ASSERT_NE(field, nullptr);
    const int W = field->getWidth();
    const int H = field->getHeight();
    const int pad = field->getBorder();
    const auto& d = field->getData();
    auto at = [&](int x, int y) { return int(d[size_t(y) * W + x]); };
    EXPECT_GE(at(W / 2, H / 2), 250);
    EXPECT_LE(at(0, 0), 5);
    EXPECT_LE(at(W / 2, 0), 5);
    // Along the middle row the field rises steadily and crosses half way at the glyph's
    // left edge, the border's width in.
    int crossing = -1;
    // The walk stops at the centre, because past it the values may fall again towards the right
    // edge. The first column with 128 or more is kept as the crossing. If there is none it stays
    // -1, which is too far from the border width to pass.
    for (int x = 1; x <= W / 2; ++x) {
        EXPECT_GE(at(x, H / 2), at(x - 1, H / 2)) << x;
        if (crossing < 0 && at(x, H / 2) >= 128) crossing = x;
    }
    EXPECT_NEAR(crossing, pad, 1);
}

TEST(DistanceFieldTransformTest, HalfPlaneDistancesGrowByOnePerPixel) {
    const int W = 12;
    const int H = 6;
    std::vector<double> image(W * H, 0.0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < 5; ++x) image[y * W + x] = 1.0;
    }
    std::vector<double> distance = DistanceFieldTransform(image, W, H).run();
    ASSERT_EQ(distance.size(), image.size());
    for (int x = 0; x < 5; ++x) EXPECT_DOUBLE_EQ(distance[2 * W + x], 0.0);
    // The edge lies between columns 4 and 5, half a pixel from the centre of column 5. The
    // distance there is 5 - 4.5 = 0.5, and it reaches 6.5 at column 11. Pixels inside the ink have
    // distance 0.
    for (int x = 5; x < W; ++x) EXPECT_NEAR(distance[2 * W + x], x - 4.5, 1e-9) << x;
}

TEST(DistanceFieldTransformTest, GreyEdgePixelsPlaceTheEdgeInside) {
    const int W = 9;
    std::vector<double> image(W * W, 0.0);
    for (int y = 0; y < W; ++y) {
        for (int x = 0; x < 4; ++x) image[y * W + x] = 1.0;
        image[y * W + 4] = 0.25;  // the edge runs through the fifth column, a quarter covered
    }
    std::vector<double> distance = DistanceFieldTransform(image, W, W).run();
    // A quarter of the pixel is covered, so the edge lies 0.25 in from its left side, and the
    // centre at 0.5 is 0.25 away. Two columns further on it is 2.25. Had the pixel counted as full
    // or empty, both values would be off by a fraction.
    EXPECT_NEAR(distance[4 * W + 4], 0.25, 1e-6);
    EXPECT_NEAR(distance[4 * W + 6], 2.25, 1e-6);
}

TEST(DistanceFieldTransformTest, ImageWithoutInkIsFarEverywhere) {
    std::vector<double> image(16, 0.0);
    // With no edge to measure from, each pixel gets the fixed large value, so an empty image
    // cannot be mistaken for one full of ink, where the distance is 0.
    for (double value : DistanceFieldTransform(image, 4, 4).run()) EXPECT_EQ(value, 1000000.0);
    // The image has 16 values but 5 x 4 asks for 20, and a size mismatch gives an empty result.
    EXPECT_TRUE(DistanceFieldTransform(image, 5, 4).run().empty());
}

}  // namespace
}  // namespace kite

namespace kite {
namespace {

// A field wider than any atlas page could never be placed, so it is not computed.
TEST(DistanceFieldGlyphTest, FieldLargerThanAPageIsNotComputed) {
    FontFreeType font(test::kSansPath, 1200);
    ASSERT_TRUE(font.loadFace());
    // The plain bitmap of the same character still comes out, which shows that the null below is
    // due to the size of the field and not to a missing glyph.
    EXPECT_NE(font.getGlyphBitmap('W', false), nullptr);
    EXPECT_EQ(font.getGlyphBitmap('W', true), nullptr);
}

}  // namespace
}  // namespace kite
