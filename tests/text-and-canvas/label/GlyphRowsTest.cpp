/*
 * Checks how glyph pixels are brought into the layout that atlas pages take. The first half lays
 * out a FreeType bitmap in memory with a chosen pitch and pixel mode, passes it to GlyphRows and
 * expects tightly packed rows, top row first. The second half builds GlyphBitmap objects from
 * literal bytes and asks for them in a page's pixel mode. In both, input that cannot be converted
 * has to come out as an empty vector.
 */
#include "text-and-canvas/label/GlyphBitmap.h"
#include "text-and-canvas/label/GlyphRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace kite {
namespace {

// A FreeType bitmap over caller-owned memory, rows padded to the pitch.
FT_Bitmap bitmapOver(std::vector<unsigned char>& memory, unsigned width, unsigned rows, int pitch,
                     unsigned char mode) {
    // The fields not set below start at zero. The bitmap just points into the vector, so the
    // vector has to outlive it and must not be resized meanwhile.
    FT_Bitmap bitmap{};
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = pitch;
    bitmap.pixel_mode = mode;
    bitmap.buffer = memory.data();
    return bitmap;
}

// The sign of the pitch gives the row order and its size the distance between rows. If that is
// more than the bytes of a row, the rest is padding.
struct PitchCase {
    const char* name;
    unsigned char mode;
    unsigned width;  // as FreeType counts it (bytes for LCD)
    int bytesPerPixel;
    int pitch;
};

class GlyphRowsPitchTest : public ::testing::TestWithParam<PitchCase> {};

// Rows are numbered top to bottom; every byte of row r is r + 1, padding bytes 0xEE.
TEST_P(GlyphRowsPitchTest, RowsComeOutTopFirstWithoutPadding) {
    const PitchCase& c = GetParam();
    const unsigned rows = 3;
    const size_t stride = static_cast<size_t>(std::abs(c.pitch));
    std::vector<unsigned char> memory(stride * rows, 0xEE);
    // An LCD width counts three bytes per pixel: 6 means 2 pixels, so a row has 2 * 3 = 6 bytes,
    // and a pitch of 8 leaves 2 bytes of padding.
    const unsigned pixelWidth = c.mode == FT_PIXEL_MODE_LCD ? c.width / 3 : c.width;
    const size_t rowBytes = pixelWidth * c.bytesPerPixel;
    for (unsigned r = 0; r < rows; ++r) {
        // The buffer pointer stays at the start of the memory for a negative pitch too, so with
        // three rows the top one is stored at index 2.
        const unsigned stored = c.pitch < 0 ? rows - 1 - r : r;  // upward flow stores the bottom row first
        for (size_t b = 0; b < rowBytes; ++b) memory[stored * stride + b] = static_cast<unsigned char>(r + 1);
    }
    GlyphRows glyphRows(bitmapOver(memory, c.width, rows, c.pitch, c.mode));
    EXPECT_EQ(glyphRows.getWidth(), static_cast<int32_t>(pixelWidth));
    EXPECT_EQ(glyphRows.getHeight(), 3);
    const std::vector<uint8_t> pixels = glyphRows.takePixels();
    ASSERT_EQ(pixels.size(), rowBytes * rows);
    for (unsigned r = 0; r < rows; ++r) {
        for (size_t b = 0; b < rowBytes; ++b) ASSERT_EQ(pixels[r * rowBytes + b], r + 1) << "row " << r;
    }
}

// The last argument turns the case name into the test name. GoogleTest takes only letters, digits
// and underscores there, so the names have no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    PixelModes, GlyphRowsPitchTest,
    ::testing::Values(PitchCase{"GrayTight", FT_PIXEL_MODE_GRAY, 5, 1, 5},
                      PitchCase{"GrayPadded", FT_PIXEL_MODE_GRAY, 5, 1, 8},
                      PitchCase{"GrayUpward", FT_PIXEL_MODE_GRAY, 5, 1, -8},
                      PitchCase{"BgraPadded", FT_PIXEL_MODE_BGRA, 3, 4, 16},
                      PitchCase{"BgraUpward", FT_PIXEL_MODE_BGRA, 3, 4, -12},
                      PitchCase{"LcdPadded", FT_PIXEL_MODE_LCD, 6, 3, 8},
                      PitchCase{"LcdUpward", FT_PIXEL_MODE_LCD, 6, 3, -8}),
    [](const ::testing::TestParamInfo<PitchCase>& info) { return std::string(info.param.name); });

TEST(GlyphRowsTest, ModesWithoutByteLayoutGiveNoPixels) {
    std::vector<unsigned char> memory(64, 0xFF);
    // The 4 rows of 4 bytes lie well within the 64 bytes, so it is the mode and not the size that
    // makes these come out empty.
    for (unsigned char mode : {FT_PIXEL_MODE_NONE, FT_PIXEL_MODE_MONO, FT_PIXEL_MODE_GRAY2, FT_PIXEL_MODE_GRAY4,
                               FT_PIXEL_MODE_LCD_V}) {
        GlyphRows rows(bitmapOver(memory, 8, 4, 4, mode));
        EXPECT_EQ(rows.getPixelMode(), GlyphPixelMode::Invalid);
        EXPECT_TRUE(rows.takePixels().empty());
    }
}

TEST(GlyphRowsTest, PitchShorterThanARowIsRefused) {
    std::vector<unsigned char> memory(64, 0xFF);
    // A row needs 8 bytes but the rows are 4 apart, so reading one would run into the next. It is
    // refused even though the memory itself is large enough.
    GlyphRows rows(bitmapOver(memory, 8, 2, 4, FT_PIXEL_MODE_GRAY));
    EXPECT_TRUE(rows.takePixels().empty());
}

TEST(GlyphBitmapTest, PixelModeSizes) {
    EXPECT_EQ(pixelModeByteSize(GlyphPixelMode::TwoChannel8), 2);
    EXPECT_EQ(pixelModeByteSize(GlyphPixelMode::Gray8), 1);
    EXPECT_EQ(pixelModeByteSize(GlyphPixelMode::RGB8), 3);
    EXPECT_EQ(pixelModeByteSize(GlyphPixelMode::BGRA8), 4);
    EXPECT_EQ(pixelModeByteSize(GlyphPixelMode::Invalid), 0);
    // A value outside the enum has size 0 like Invalid, so no byte count can be computed from it.
    EXPECT_EQ(pixelModeByteSize(static_cast<GlyphPixelMode>(9)), 0);
}

TEST(GlyphBitmapTest, ColourGlyphsShowTheirCoverageOnAlphaPages) {
    // Two pixels of four bytes with alpha last. The conversion to one channel keeps the alpha
    // values 40 and 80 and drops the colours.
    GlyphBitmap glyph({1, 2, 3, 40, 5, 6, 7, 80}, 2, 1, Rect(), 3, GlyphPixelMode::BGRA8, 0);
    EXPECT_EQ(glyph.pixelsAs(GlyphPixelMode::Gray8), (std::vector<uint8_t>{40, 80}));
    EXPECT_EQ(glyph.pixelsAs(GlyphPixelMode::BGRA8).size(), 8u);
}

TEST(GlyphBitmapTest, ShortOrShapelessDataIsNotConverted) {
    GlyphBitmap shortData({1, 2, 3}, 2, 2, Rect(), 3, GlyphPixelMode::Gray8, 0);
    EXPECT_TRUE(shortData.pixelsAs(GlyphPixelMode::Gray8).empty());
    GlyphBitmap invalid({}, 2, 2, Rect(), 3, GlyphPixelMode::Invalid, 0);
    EXPECT_TRUE(invalid.pixelsAs(GlyphPixelMode::Gray8).empty());
    // The data is complete here, 2 * 2 * 3 = 12 bytes, so the empty result comes from the mode:
    // RGB8 has no alpha to turn into a single channel.
    GlyphBitmap lcd(std::vector<uint8_t>(12, 1), 2, 2, Rect(), 3, GlyphPixelMode::RGB8, 0);
    EXPECT_TRUE(lcd.pixelsAs(GlyphPixelMode::Gray8).empty());
}

}  // namespace
}  // namespace kite
