/*
 * Checks how the state cache rewrites pixel data before an upload: reversing the rows, multiplying
 * colour by alpha, or both. The tests first set flags and alignment through pixelStorei, and
 * flipPixelsY then reads them from the cache and edits the buffer in place. This state is global,
 * so the fixture resets it on both sides of a test. Tables of cases cover the formats; single
 * tests cover the two steps combined, short or null data, and the flags themselves.
 */
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kite {
namespace renderer {
namespace {

namespace cache = glStateCache;

// Red takes the top bits and alpha the lowest ones: rgba4444(15, 8, 0, 8) is 0xF808.
uint16_t rgba4444(uint16_t r, uint16_t g, uint16_t b, uint16_t a) { return r << 12 | g << 8 | b << 4 | a; }
uint16_t rgba5551(uint16_t r, uint16_t g, uint16_t b, uint16_t a) { return r << 11 | g << 6 | b << 1 | a; }

std::vector<uint8_t> bytesOf(std::initializer_list<uint16_t> shorts) {
    std::vector<uint8_t> bytes(shorts.size() * 2);
    // Copying keeps the machine's own byte order, which is also how GL reads 16-bit pixels.
    memcpy(bytes.data(), std::data(shorts), bytes.size());
    return bytes;
}

// The unpack flags and alignment live in the cache; the alignment's GL call is stubbed,
// since these tests need no GL context.
class PixelUnpack : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole dispatch table is saved, and the stub goes in before the cache is first used,
        // as the alignment call would otherwise go to GL without a context.
        saved = gl;
        gl.PixelStorei = [](GLenum, GLint) {};
        cache::reset();
    }
    void TearDown() override {
        // The reset comes first, while the stub is still in place.
        cache::reset();
        gl = saved;
    }
    // An alignment of 1 means rows without padding, so a case has to ask for any other value.
    void unpack(bool flipY, bool premultiply, GLint alignment = 1) {
        cache::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        cache::pixelStorei(cache::kUnpackFlipYWebGL, flipY);
        cache::pixelStorei(cache::kUnpackPremultiplyAlphaWebGL, premultiply);
    }
    GLDispatch saved;
};

struct FlipCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    GLenum format;
    GLenum type;
    int width;
    int height;
    GLint alignment;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> flipped;
};

class FlipRows : public PixelUnpack, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipRows, SwapsWholeRowsOfTheRealPixelSize) {
    const FlipCase& c = GetParam();
    // Premultiplying is off, so a byte can only move, not change.
    unpack(true, false, c.alignment);
    std::vector<uint8_t> pixels = c.pixels;
    cache::flipPixelsY(c.format, c.type, c.width, c.height, pixels.data(), pixels.size());
    EXPECT_EQ(pixels, c.flipped);
}

// The row length has to come from format and type together: two RGBA pixels in 4444 take 4 bytes,
// not 8, and one float RGBA pixel takes 16. With three rows the middle one stays in place. In the
// padded case the last row has no padding, so 4 + 3 = 7 bytes are enough for two rows. An unknown
// format has no known pixel size, and its data is left alone.
INSTANTIATE_TEST_SUITE_P(
    Formats, FlipRows,
    ::testing::Values(
        FlipCase{"luminance_two_rows", GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, 2, 1, {1, 2}, {2, 1}},
        FlipCase{"rgb_middle_row_stays", GL_RGB, GL_UNSIGNED_BYTE, 3, 3, 1,
                 {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2},
                 {2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        FlipCase{"alpha", GL_ALPHA, GL_UNSIGNED_BYTE, 2, 2, 1, {1, 2, 3, 4}, {3, 4, 1, 2}},
        FlipCase{"rgba4444_rows_of_two_bytes_per_pixel", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 2, 1,
                 {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4}},
        FlipCase{"rgb565", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 1, 3, 1, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
        FlipCase{"rgba_float", GL_RGBA, GL_FLOAT, 1, 2, 1,
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                  28, 29, 30, 31},
                 {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                  12, 13, 14, 15}},
        // Rows of 3 bytes start every 4 bytes; the padding stays where it is.
        FlipCase{"rgb_rows_padded_to_alignment", GL_RGB, GL_UNSIGNED_BYTE, 1, 2, 4, {1, 2, 3, 99, 4, 5, 6},
                 {4, 5, 6, 99, 1, 2, 3}},
        FlipCase{"single_row", GL_RGBA, GL_UNSIGNED_BYTE, 1, 1, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
        FlipCase{"unknown_format", 0x1234, GL_UNSIGNED_BYTE, 1, 2, 1, {1, 2}, {1, 2}}),
    [](const ::testing::TestParamInfo<FlipCase>& info) { return info.param.name; });

struct PremultiplyCase {
    const char* name;
    GLenum format;
    GLenum type;
    int width;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> premultiplied;
};

class Premultiply : public PixelUnpack, public ::testing::WithParamInterface<PremultiplyCase> {};

TEST_P(Premultiply, ScalesColourByAlpha) {
    const PremultiplyCase& c = GetParam();
    unpack(false, true);
    std::vector<uint8_t> pixels = c.pixels;
    // One row is enough here, since each pixel is scaled on its own.
    cache::flipPixelsY(c.format, c.type, c.width, 1, pixels.data(), pixels.size());
    EXPECT_EQ(pixels, c.premultiplied);
}

// Products are rounded up: 128 * 128 / 255 is 64.25 and gives 65, and in 4444, where 15 is full, 8
// * 8 / 15 is 4.27 and gives 5. Full alpha leaves the colour as it was, and zero alpha clears it.
// With the single alpha bit of 5551 these are the only two outcomes. Formats without alpha pass
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Formats, Premultiply,
    ::testing::Values(
        PremultiplyCase{"rgba8888", GL_RGBA, GL_UNSIGNED_BYTE, 1, {255, 128, 0, 128}, {128, 65, 0, 128}},
        PremultiplyCase{"rgba8888_opaque_and_clear", GL_RGBA, GL_UNSIGNED_BYTE, 2, {9, 8, 7, 255, 9, 8, 7, 0},
                        {9, 8, 7, 255, 0, 0, 0, 0}},
        PremultiplyCase{"luminance_alpha", GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, {200, 0, 200, 255}, {0, 0, 200, 255}},
        PremultiplyCase{"rgba4444", GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 1, bytesOf({rgba4444(15, 8, 0, 8)}),
                        bytesOf({rgba4444(8, 5, 0, 8)})},
        PremultiplyCase{"rgba5551", GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2,
                        bytesOf({rgba5551(31, 20, 10, 0), rgba5551(31, 20, 10, 1)}),
                        bytesOf({0, rgba5551(31, 20, 10, 1)})},
        PremultiplyCase{"rgb_has_no_alpha", GL_RGB, GL_UNSIGNED_BYTE, 1, {10, 20, 30}, {10, 20, 30}},
        PremultiplyCase{"rgb565_has_no_alpha", GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 1, {1, 2}, {1, 2}}),
    [](const ::testing::TestParamInfo<PremultiplyCase>& info) { return info.param.name; });

TEST_F(PixelUnpack, FlipsAndPremultipliesTogether) {
    unpack(true, true);
    std::vector<uint8_t> pixels = {255, 128, 0, 128, 1, 2, 3, 255};
    cache::flipPixelsY(GL_RGBA, GL_UNSIGNED_BYTE, 1, 2, pixels.data(), pixels.size());
    // The rows have changed places and the half-transparent pixel is scaled, 128 becoming 65; the
    // opaque one keeps its values.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3, 255, 128, 65, 0, 128}));
}

TEST_F(PixelUnpack, LeavesPixelsShorterThanTheirRowsUntouched) {
    unpack(true, true);
    // 3 x 3 RGB needs 27 bytes; a 4-byte buffer must not be read or written past its end.
    std::vector<uint8_t> pixels = {1, 2, 3, 4};
    // The length passed in is what allows this check. Neither step runs, not even on the one whole
    // pixel that is there.
    cache::flipPixelsY(GL_RGB, GL_UNSIGNED_BYTE, 3, 3, pixels.data(), pixels.size());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(PixelUnpack, DoesNothingWithoutFlagsOrData) {
    std::vector<uint8_t> pixels = {1, 2};
    unpack(false, false);
    cache::flipPixelsY(GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, 2, pixels.data(), pixels.size());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2}));
    unpack(true, true);
    // Both flags are on, so only the null pointer stops the work; the test passes by returning.
    cache::flipPixelsY(GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, 2, nullptr, 2);
}

TEST_F(PixelUnpack, FlagsFollowTheWebGLParameters) {
    unpack(true, false);
    EXPECT_TRUE(cache::isUnpackFlipY());
    EXPECT_FALSE(cache::isUnpackPremultiplyAlpha());
    cache::pixelStorei(cache::kUnpackColorspaceConversionWebGL, 1);
    // Any non-zero value turns the flag on, not just 1.
    cache::pixelStorei(cache::kUnpackPremultiplyAlphaWebGL, 7);
    EXPECT_TRUE(cache::isUnpackPremultiplyAlpha());
    // A reset turns both flags off, so one test's settings cannot reach the next.
    cache::reset();
    EXPECT_FALSE(cache::isUnpackFlipY());
    EXPECT_FALSE(cache::isUnpackPremultiplyAlpha());
}

}  // namespace
}  // namespace renderer
}  // namespace kite
