/*
 * Tests an ETC1 block encoder and decoder from two sides. Solid colours, flat halves and gradients
 * are packed into eight bytes and unpacked again, with the loss held under a limit, while
 * hand-written blocks are only decoded and must match exactly. A round trip cannot show a mistake
 * that both directions share, because the two would cancel out. The known blocks therefore tie the
 * decoder to the format, and its output can then serve to judge the encoder. No state passes
 * between tests, so they can run in any order.
 */
#include "transcoder/Etc1BlockEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace kite::basis {
namespace {

// The casts wrap instead of clamping, so arguments must lie in 0 to 255. Alpha keeps whatever a
// default Rgba holds; the colour comparison below ignores it.
Rgba rgb(int r, int g, int b) {
    Rgba p;
    p.r = static_cast<uint8_t>(r), p.g = static_cast<uint8_t>(g), p.b = static_cast<uint8_t>(b);
    return p;
}

// Leaves the encoded bytes in the caller's block, so that a test can look at the mode bits as well
// as the decoded pixels.
BlockPixels roundTrip(const BlockPixels& pixels, uint8_t block[8]) {
    Etc1BlockEncoder::encode(pixels, block);
    BlockPixels decoded;
    Etc1BlockEncoder::decode(block, decoded);
    return decoded;
}

// Takes the worst of red, green and blue rather than a sum, so an error in one channel cannot hide
// behind two good ones. Alpha is left out because ETC1 stores none.
int largestChannelError(const Rgba& wanted, const Rgba& got) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(wanted[c] - got[c]));
    return largest;
}

// --- Solid colours -----------------------------------------------------------------

class SolidColourTest : public ::testing::TestWithParam<Rgba> {};

// One modifier moves all three channels together, so a colour off the base grid keeps
// a small error in some channel; it must stay within a few levels.
TEST_P(SolidColourTest, DecodesWithinAFewLevels) {
    BlockPixels pixels;
    pixels.fill(GetParam());
    uint8_t block[8];
    const BlockPixels decoded = roundTrip(pixels, block);
    // Each pixel is checked on its own, since the encoder may give the two halves different bases
    // or modifiers even when the whole block has one colour.
    for (int i = 0; i < 16; ++i) EXPECT_LE(largestChannelError(pixels[i], decoded[i]), 4) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Etc1BlockEncoder, SolidColourTest,
                         ::testing::Values(rgb(0, 0, 0), rgb(255, 255, 255), rgb(128, 128, 128), rgb(200, 100, 50),
                                           rgb(17, 130, 250), rgb(3, 252, 7), rgb(91, 92, 201)));

// --- Two flat halves ---------------------------------------------------------------

struct SplitCase {
    const char* name;
    bool topAndBottom;  // otherwise left and right
    Rgba first, second;
    bool needsIndividualMode;  // the colours are too far apart for a 3-bit delta
};

// GoogleTest uses this operator when it prints a parameter; without it a failure would show the
// struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << c.name; }

class SplitBlockTest : public ::testing::TestWithParam<SplitCase> {};

// Each half of an ETC1 block has its own base colour and modifier table. Two flat halves therefore
// fit well only if the encoder splits the block along the colour edge; the other split would put
// both colours into each half.
TEST_P(SplitBlockTest, EachHalfDecodesNearItsColour) {
    const SplitCase& c = GetParam();
    BlockPixels pixels;
    for (int y = 0; y < 4; ++y) {
        // Pixels are stored row by row. With topAndBottom, rows 0 and 1 (pixels 0 to 7) get the
        // first colour; otherwise columns 0 and 1 of every row do.
        for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = ((c.topAndBottom ? y : x) < 2) ? c.first : c.second;
    }
    uint8_t block[8];
    const BlockPixels decoded = roundTrip(pixels, block);

    // Bit 0 of byte 3 is the flip bit: 0 places the halves side by side, 1 places them one above
    // the other.
    EXPECT_EQ((block[3] & 1) != 0, c.topAndBottom) << "halves split the wrong way";
    // Bit 1 of byte 3 selects differential mode, where the second base is the first 5-bit base
    // plus -4 to +3 per channel. Red going from 230 to 20 is roughly level 28 to level 2, a step
    // of -26, so only individual mode can hold both. Where the flag is false, either mode is
    // accepted.
    if (c.needsIndividualMode) {
        EXPECT_EQ(block[3] & 2, 0) << "differential mode cannot reach both colours";
    }
    for (int i = 0; i < 16; ++i) EXPECT_LE(largestChannelError(pixels[i], decoded[i]), 6) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Etc1BlockEncoder, SplitBlockTest,
    ::testing::Values(SplitCase{"CloseLeftRight", false, rgb(100, 150, 200), rgb(120, 140, 180), false},
                      SplitCase{"CloseTopBottom", true, rgb(60, 60, 60), rgb(80, 90, 70), false},
                      SplitCase{"FarLeftRight", false, rgb(230, 20, 20), rgb(20, 20, 230), true},
                      SplitCase{"FarTopBottom", true, rgb(250, 250, 250), rgb(10, 120, 40), true}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// --- Smooth gradients --------------------------------------------------------------

struct GradientCase {
    const char* name;
    // Channel ch of pixel (x, y) is start + perX * x + perY * y. Keep the far corner within 0 to
    // 255: blue in the Hue case ends at 120 + 4 * 3 + 4 * 3 = 144.
    int start[3], perX[3], perY[3];
    double meanSquaredError;  // per channel
};

std::ostream& operator<<(std::ostream& out, const GradientCase& c) { return out << c.name; }

class GradientTest : public ::testing::TestWithParam<GradientCase> {};

// The modifiers shift all three channels together, so a brightness ramp stays close;
// a ramp whose channels climb at different rates along different axes leaves more.
TEST_P(GradientTest, KeepsASmallMeanError) {
    const GradientCase& c = GetParam();
    BlockPixels pixels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int ch = 0; ch < 3; ++ch) pixels[y * 4 + x].set(ch, c.start[ch] + c.perX[ch] * x + c.perY[ch] * y);
        }
    }
    uint8_t block[8];
    const BlockPixels decoded = roundTrip(pixels, block);
    // The sum is divided by 16 pixels times 3 channels, so a limit of 16.0 allows a total just
    // under 768. A mean tolerates a few poor pixels that a per-pixel limit would reject.
    EXPECT_LT(squaredError(pixels, decoded) / (16.0 * 3.0), c.meanSquaredError);
}

INSTANTIATE_TEST_SUITE_P(
    Etc1BlockEncoder, GradientTest,
    ::testing::Values(GradientCase{"Brightness", {60, 70, 80}, {10, 9, 8}, {4, 5, 6}, 16.0},  // 4 levels rms
                      GradientCase{"Hue", {40, 90, 120}, {12, 0, 4}, {0, 9, 4}, 36.0}),       // 6 levels rms
    [](const ::testing::TestParamInfo<GradientCase>& info) { return std::string(info.param.name); });

// --- Decoding known bytes ----------------------------------------------------------

struct KnownPixel {
    int x, y;
    Rgba colour;
};

struct KnownBlock {
    const char* name;
    uint8_t bytes[8];
    // The five pixels reach both halves and all four index values. Pixel (2,1) shows the flip:
    // side by side it is in the second half, where (34,255,170) + 183 clamps to (217,255,255);
    // flipped it is in the first, where (136,68,0) + 8 gives (144,76,8).
    KnownPixel pixels[5];
};

std::ostream& operator<<(std::ostream& out, const KnownBlock& c) { return out << c.name; }

class KnownBlockTest : public ::testing::TestWithParam<KnownBlock> {};

// Compares exactly, because decoding ETC1 is fully defined: expand the base, add the modifier,
// clamp to 0 to 255.
TEST_P(KnownBlockTest, DecodesToTheDefinedPixels) {
    const KnownBlock& c = GetParam();
    BlockPixels decoded;
    Etc1BlockEncoder::decode(c.bytes, decoded);
    for (const KnownPixel& p : c.pixels) {
        // Decoded pixels run row by row, but the block numbers its index bits column by column.
        // Pixel (2,1) is decoded[6], while its index comes from bit 2 * 4 + 1 = 9 of each 16-bit
        // half, which is set in 0x0201 and clear in 0x8001.
        const Rgba& got = decoded[p.y * 4 + p.x];
        EXPECT_EQ(got.r, p.colour.r) << "x " << p.x << " y " << p.y;
        EXPECT_EQ(got.g, p.colour.g) << "x " << p.x << " y " << p.y;
        EXPECT_EQ(got.b, p.colour.b) << "x " << p.x << " y " << p.y;
        // The block carries no alpha, so the decoder itself has to fill in opaque.
        EXPECT_EQ(got.a, 255);
    }
}

// All four blocks share the index bits: pixel (0,0) has index 3 (-large), (3,3) index 2
// (-small), (2,1) index 1 (+large) and every other pixel index 0 (+small).
// Individual colours: 0x8/0x2 red, 0x4/0xF green, 0x0/0xA blue, i.e. (136,68,0) and
// (34,255,170); tables 0 (2, 8) and 7 (47, 183).
// Differential colours: base (20,10,31) expands to (165,82,255); delta (+3,-4,-2) gives
// (23,6,29), which expands to (189,49,239); tables 2 (9, 29) and 5 (24, 80).
INSTANTIATE_TEST_SUITE_P(
    Etc1BlockEncoder, KnownBlockTest,
    ::testing::Values(
        KnownBlock{"IndividualSideBySide",
                   {0x82, 0x4F, 0x0A, 0x1C, 0x80, 0x01, 0x02, 0x01},
                   {{0, 0, rgb(128, 60, 0)},
                    {1, 0, rgb(138, 70, 2)},
                    {2, 0, rgb(81, 255, 217)},
                    {2, 1, rgb(217, 255, 255)},
                    {3, 3, rgb(0, 208, 123)}}},
        KnownBlock{"IndividualFlipped",
                   {0x82, 0x4F, 0x0A, 0x1D, 0x80, 0x01, 0x02, 0x01},
                   {{0, 0, rgb(128, 60, 0)},
                    {2, 0, rgb(138, 70, 2)},
                    {2, 1, rgb(144, 76, 8)},
                    {0, 3, rgb(81, 255, 217)},
                    {3, 3, rgb(0, 208, 123)}}},
        KnownBlock{"DifferentialSideBySide",
                   {0xA3, 0x54, 0xFE, 0x56, 0x80, 0x01, 0x02, 0x01},
                   {{0, 0, rgb(136, 53, 226)},
                    {1, 0, rgb(174, 91, 255)},
                    {2, 0, rgb(213, 73, 255)},
                    {2, 1, rgb(255, 129, 255)},
                    {3, 3, rgb(165, 25, 215)}}},
        KnownBlock{"DifferentialFlipped",
                   {0xA3, 0x54, 0xFE, 0x57, 0x80, 0x01, 0x02, 0x01},
                   {{0, 0, rgb(136, 53, 226)},
                    {2, 0, rgb(174, 91, 255)},
                    {2, 1, rgb(194, 111, 255)},
                    {0, 3, rgb(213, 73, 255)},
                    {3, 3, rgb(165, 25, 215)}}}),
    [](const ::testing::TestParamInfo<KnownBlock>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kite::basis
