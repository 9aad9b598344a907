#include "transcoder/PvrtcEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "tests/transcoder/BasisFixture.h"
#include "transcoder/Transcoder.h"

namespace kite::basis {
namespace {

using Texel = std::array<int, 4>;

// Colour fields as they sit in the upper half of a word: colour A in bits 15..1 (bit 0
// is the mode flag), colour B in all 16; top bit set for the opaque forms.
uint32_t opaqueA(int r5, int g5, int b4) { return 0x8000 | r5 << 10 | g5 << 5 | b4 << 1; }
uint32_t opaqueB(int r5, int g5, int b5) { return 0x8000 | r5 << 10 | g5 << 5 | b5; }
uint32_t translucentA(int a3, int r4, int g4, int b3) { return a3 << 12 | r4 << 8 | g4 << 4 | b3 << 1; }
uint32_t translucentB(int a3, int r4, int g4, int b4) { return a3 << 12 | r4 << 8 | g4 << 4 | b4; }

void putWord(std::vector<uint8_t>& data, uint32_t offset, uint32_t modulation, uint32_t colourA, uint32_t colourB,
             bool punchThrough = false) {
    const uint32_t colours = colourB << 16 | colourA | (punchThrough ? 1u : 0u);
    for (int i = 0; i < 4; ++i) {
        data[offset * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
        data[offset * 8 + 4 + i] = static_cast<uint8_t>(colours >> (8 * i));
    }
}

// Every word of a picture the same.
std::vector<uint8_t> uniform(uint32_t width, uint32_t height, uint32_t modulation, uint32_t colourA,
                             uint32_t colourB, bool punchThrough = false) {
    std::vector<uint8_t> data(PvrtcEncoder::encodedSize(width, height));
    for (uint32_t i = 0; i < data.size() / 8; ++i) putWord(data, i, modulation, colourA, colourB, punchThrough);
    return data;
}

std::vector<uint8_t> decoded(const std::vector<uint8_t>& data, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t{width} * height * 4);
    EXPECT_TRUE(PvrtcEncoder::decode(data.data(), width, height, rgba.data()));
    return rgba;
}

Texel texelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// --- Decoding hand-made words --------------------------------------------------------

TEST(PvrtcDecode, FlatOpaquePictureIsColourAWherever) {
    // 5-bit 10 and 20 widen to 82 and 165; the 4-bit blue 5 widens to 5-bit 10, so 82.
    const auto rgba = decoded(uniform(8, 8, 0, opaqueA(10, 20, 5), opaqueB(31, 31, 31)), 8, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(texelAt(rgba, 8, x, y), (Texel{82, 165, 82, 255})) << x << "," << y;
    }
}

TEST(PvrtcDecode, ModulationBlendsTowardsColourBInEighths) {
    const uint32_t a = opaqueA(10, 20, 5), b = opaqueB(31, 31, 31);
    EXPECT_EQ(texelAt(decoded(uniform(8, 8, 0x55555555, a, b), 8, 8), 8, 3, 5), (Texel{146, 198, 146, 255}));
    EXPECT_EQ(texelAt(decoded(uniform(8, 8, 0xAAAAAAAA, a, b), 8, 8), 8, 3, 5), (Texel{190, 221, 190, 255}));
    EXPECT_EQ(texelAt(decoded(uniform(8, 8, 0xFFFFFFFF, a, b), 8, 8), 8, 3, 5), (Texel{255, 255, 255, 255}));
}

TEST(PvrtcDecode, TranslucentColourWords) {
    // Alpha 5 pads to 4-bit 10 (170); red 9 and green 3 widen to 19 and 6, the 3-bit
    // blue 6 to 27.
    const uint32_t a = translucentA(5, 9, 3, 6), b = translucentB(3, 15, 0, 8);
    EXPECT_EQ(texelAt(decoded(uniform(8, 8, 0, a, b), 8, 8), 8, 6, 1), (Texel{156, 49, 222, 170}));
    EXPECT_EQ(texelAt(decoded(uniform(8, 8, 0xFFFFFFFF, a, b), 8, 8), 8, 6, 1), (Texel{255, 0, 140, 102}));
}

TEST(PvrtcDecode, PunchThroughModeHalvesAndClearsAlpha) {
    const auto data = uniform(8, 8, 0x00000024, opaqueA(0, 0, 0), opaqueB(31, 31, 31), true);  // texels 1 and 2
    const auto rgba = decoded(data, 8, 8);
    EXPECT_EQ(texelAt(rgba, 8, 0, 0), (Texel{0, 0, 0, 255}));
    EXPECT_EQ(texelAt(rgba, 8, 1, 0), (Texel{127, 127, 127, 255}));
    EXPECT_EQ(texelAt(rgba, 8, 2, 0), (Texel{127, 127, 127, 0}));
}

// Left column of blocks black, right column red: red climbs by quarters between the
// block centres (x = 2 and 6) and falls back across the wrap-around at the edges.
TEST(PvrtcDecode, ColoursInterpolateBetweenNeighbouringBlocksAndWrap) {
    std::vector<uint8_t> data(PvrtcEncoder::encodedSize(8, 8));
    for (uint32_t by = 0; by < 2; ++by) {
        putWord(data, by, 0, opaqueA(0, 0, 0), opaqueB(0, 0, 0));       // block (0, by)
        putWord(data, 2 + by, 0, opaqueA(31, 0, 0), opaqueB(0, 0, 0));  // block (1, by)
    }
    const auto rgba = decoded(data, 8, 8);
    const int red[8] = {127, 63, 0, 63, 127, 191, 255, 191};
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(texelAt(rgba, 8, x, y)[0], red[x]) << x << "," << y;
    }
}

// One white block among black ones finds its place through the Z order, and its
// colour spreads to the texels around its centre in both directions.
TEST(PvrtcDecode, BlocksFollowTheZOrder) {
    std::vector<uint8_t> wide = uniform(16, 8, 0, opaqueA(0, 0, 0), opaqueB(0, 0, 0));
    putWord(wide, 5, 0, opaqueA(31, 31, 15), opaqueB(0, 0, 0));  // block (2, 1) of 4 x 2
    const auto rgba = decoded(wide, 16, 8);
    EXPECT_EQ(texelAt(rgba, 16, 10, 6), (Texel{255, 255, 255, 255}));
    EXPECT_EQ(texelAt(rgba, 16, 9, 5)[0], 143);  // 9/16 of the way: 5.4-bit 279
    EXPECT_EQ(texelAt(rgba, 16, 2, 6)[0], 0);

    std::vector<uint8_t> square = uniform(16, 16, 0, opaqueA(0, 0, 0), opaqueB(0, 0, 0));
    putWord(square, 11, 0, opaqueA(31, 31, 15), opaqueB(0, 0, 0));  // block (3, 1) of 4 x 4
    EXPECT_EQ(texelAt(decoded(square, 16, 16), 16, 14, 6), (Texel{255, 255, 255, 255}));
}

// --- Encoding ------------------------------------------------------------------------

using Picture = std::vector<uint8_t>;

template <typename Paint>
Picture paint(uint32_t width, uint32_t height, Paint texel) {
    Picture rgba(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Texel t = texel(static_cast<int>(x), static_cast<int>(y));
            for (int c = 0; c < 4; ++c) rgba[(size_t{y} * width + x) * 4 + c] = static_cast<uint8_t>(t[c]);
        }
    }
    return rgba;
}

Picture roundTrip(const Picture& rgba, uint32_t width, uint32_t height, bool withAlpha) {
    std::vector<uint8_t> data(PvrtcEncoder::encodedSize(width, height));
    EXPECT_TRUE(PvrtcEncoder::encode(rgba.data(), width, height, withAlpha, data.data(), data.size()));
    return decoded(data, width, height);
}

// Mean absolute error of each channel.
std::array<double, 4> meanErrors(const Picture& wanted, const Picture& got) {
    std::array<double, 4> sums{};
    for (size_t i = 0; i < wanted.size(); ++i) sums[i % 4] += std::abs(wanted[i] - got[i]);
    for (double& s : sums) s /= static_cast<double>(wanted.size() / 4);
    return sums;
}

int largestError(const Picture& wanted, const Picture& got) {
    int largest = 0;
    for (size_t i = 0; i < wanted.size(); ++i) largest = std::max(largest, std::abs(wanted[i] - got[i]));
    return largest;
}

Texel gradient(int x, int y) { return {x * 4, y * 4, (x + y) * 2, 255}; }

// The ramp climbs to 252 and the upscale wraps back to 0 at the edges, so the texels
// along the far sides carry most of the error.
TEST(PvrtcEncode, SmoothGradientStaysClose) {
    const Picture picture = paint(64, 64, gradient);
    const auto errors = meanErrors(picture, roundTrip(picture, 64, 64, false));
    for (int c = 0; c < 3; ++c) EXPECT_LT(errors[c], 2.0) << "channel " << c;
    EXPECT_EQ(errors[3], 0);
}

// Each block's own darkest and brightest texel, as an end-point block would give them.
std::vector<uint8_t> blockEnds(const Picture& rgba, uint32_t width, uint32_t height) {
    std::vector<uint8_t> ends;
    for (uint32_t by = 0; by < height / 4; ++by) {
        for (uint32_t bx = 0; bx < width / 4; ++bx) {
            uint8_t low[4] = {255, 255, 255, 255}, high[4] = {};
            for (uint32_t i = 0; i < 16; ++i) {
                const uint8_t* p = &rgba[((by * 4 + i / 4) * width + bx * 4 + i % 4) * 4];
                for (int c = 0; c < 4; ++c) low[c] = std::min(low[c], p[c]), high[c] = std::max(high[c], p[c]);
            }
            ends.insert(ends.end(), low, low + 4);
            ends.insert(ends.end(), high, high + 4);
        }
    }
    return ends;
}

Picture onePass(const Picture& rgba, uint32_t width, uint32_t height, bool withAlpha) {
    std::vector<uint8_t> data(PvrtcEncoder::encodedSize(width, height));
    EXPECT_TRUE(PvrtcEncoder::encodeWithEnds(rgba.data(), blockEnds(rgba, width, height).data(), width, height,
                                             withAlpha, data.data(), data.size()));
    return decoded(data, width, height);
}

// Without refitting, the wrap-round at the edges costs more than above.
TEST(PvrtcEncodeWithEnds, SmoothGradientStaysClose) {
    const Picture picture = paint(64, 64, gradient);
    const auto errors = meanErrors(picture, onePass(picture, 64, 64, false));
    for (int c = 0; c < 3; ++c) EXPECT_LT(errors[c], 5.5) << "channel " << c;
    EXPECT_EQ(errors[3], 0);
}

// Translucent colours keep 4 bits a channel (3 for alpha), and a flat block rounds to the
// nearest of them.
TEST(PvrtcEncodeWithEnds, AlphaIsKeptWithinTheTranslucentLevels) {
    const Picture translucent = paint(32, 32, [](int, int) { return Texel{200, 100, 50, 128}; });
    for (const double error : meanErrors(translucent, onePass(translucent, 32, 32, true))) EXPECT_LE(error, 8.5);
    const Picture ramp = paint(64, 64, [](int x, int y) { return Texel{x * 4, 128, y * 4, 255 - x * 2}; });
    const auto errors = meanErrors(ramp, onePass(ramp, 64, 64, true));
    for (int c = 0; c < 4; ++c) EXPECT_LT(errors[c], 12.0) << "channel " << c;
}

// A large ETC1S level is encoded in one pass while its blocks are unpacked a row of
// blocks at a time, without the picture: the words must be those of the one pass over
// the whole picture, with and without alpha.
TEST(PvrtcEncodeWithEnds, LargeEtc1sLevelsGiveTheWordsOfTheirWholePicture) {
    const testing::BasisFixture fixture = testing::BasisFixture::load("etc1s_large");
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();
    ImageLevelInfo info;
    ASSERT_TRUE(transcoder.imageLevelInfo(0, 0, info));
    ASSERT_GE(info.originalWidth * info.originalHeight, 128u * 128u);
    const uint32_t width = info.originalWidth, height = info.originalHeight;
    Picture rgba(size_t{width} * height * 4);
    ASSERT_TRUE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgba32, rgba.data(), rgba.size()));
    for (const TranscoderTarget target : {TranscoderTarget::Pvrtc1Rgb, TranscoderTarget::Pvrtc1Rgba}) {
        const bool withAlpha = target == TranscoderTarget::Pvrtc1Rgba;
        std::vector<uint8_t> expected(PvrtcEncoder::encodedSize(width, height)), words(expected.size());
        ASSERT_TRUE(PvrtcEncoder::encodeWithEnds(rgba.data(), blockEnds(rgba, width, height).data(), width, height,
                                                 withAlpha, expected.data(), expected.size()));
        ASSERT_TRUE(transcoder.transcodeImageLevel(0, 0, target, words.data(), words.size())) << transcoder.error();
        EXPECT_EQ(words, expected) << traitsOf(target).name;
    }
}

TEST(PvrtcEncodeWithEnds, RefusesSidesBelowEightOrNotPowersOfTwo) {
    const std::vector<uint8_t> rgba(64 * 64 * 4), ends(16 * 16 * 8);
    std::vector<uint8_t> out(2048);
    EXPECT_FALSE(PvrtcEncoder::encodeWithEnds(rgba.data(), ends.data(), 4, 4, false, out.data(), out.size()));
    EXPECT_FALSE(PvrtcEncoder::encodeWithEnds(rgba.data(), ends.data(), 48, 32, false, out.data(), out.size()));
    EXPECT_FALSE(PvrtcEncoder::encodeWithEnds(rgba.data(), ends.data(), 64, 64, false, out.data(), 2047));
    EXPECT_TRUE(PvrtcEncoder::encodeWithEnds(rgba.data(), ends.data(), 64, 64, false, out.data(), 2048));
}

TEST(PvrtcEncode, AlphaIsKept) {
    const Picture picture = paint(64, 64, [](int x, int y) {
        return Texel{x * 4, 255 - y * 4, 128, std::min(255, (x + y) * 2 + 10)};
    });
    const auto errors = meanErrors(picture, roundTrip(picture, 64, 64, true));
    for (int c = 0; c < 3; ++c) EXPECT_LT(errors[c], 4.0) << "channel " << c;
    EXPECT_LT(errors[3], 4.5);
}

TEST(PvrtcEncode, WithoutAlphaEveryTexelIsOpaque) {
    const Picture picture = paint(16, 16, [](int x, int y) { return Texel{x * 16, y * 16, 64, x * 8}; });
    const Picture back = roundTrip(picture, 16, 16, false);
    for (size_t i = 3; i < back.size(); i += 4) ASSERT_EQ(back[i], 255) << "texel " << i / 4;
}

TEST(PvrtcEncode, FlatColoursComeBackAlmostExact) {
    for (const Texel colour : {Texel{0, 0, 0, 255}, Texel{255, 255, 255, 255}, Texel{200, 100, 50, 255},
                               Texel{17, 130, 250, 255}, Texel{91, 92, 201, 255}}) {
        const Picture picture = paint(32, 32, [&](int, int) { return colour; });
        EXPECT_LE(largestError(picture, roundTrip(picture, 32, 32, false)), 2) << colour[0] << "," << colour[1];
    }
    // Translucent colours have 4-bit channels and 3-bit alpha (34 levels a step); the
    // blends between A and B fill in most of the gaps.
    const Picture translucent = paint(32, 32, [](int, int) { return Texel{60, 180, 90, 120}; });
    const Picture back = roundTrip(translucent, 32, 32, true);
    EXPECT_LE(largestError(translucent, back), 17);
    for (const double error : meanErrors(translucent, back)) EXPECT_LT(error, 3.5);
}

TEST(PvrtcEncode, HardEdgeStaysWithinBounds) {
    const Picture picture = paint(32, 32, [](int x, int) { return x < 13 ? Texel{20, 20, 20, 255} : Texel{230, 200, 40, 255}; });
    const auto errors = meanErrors(picture, roundTrip(picture, 32, 32, false));
    for (int c = 0; c < 3; ++c) EXPECT_LT(errors[c], 2.5) << "channel " << c;
}

TEST(PvrtcEncode, SmallAndOblongPicturesRoundTrip) {
    const Picture small = paint(4, 4, [](int x, int y) { return Texel{40 + x * 10, 90 + y * 10, 200, 255}; });
    EXPECT_LE(largestError(small, roundTrip(small, 4, 4, false)), 20);
    const Picture oblong = paint(64, 32, gradient);
    const auto errors = meanErrors(oblong, roundTrip(oblong, 64, 32, false));
    for (int c = 0; c < 3; ++c) EXPECT_LT(errors[c], 2.5) << "channel " << c;
}

TEST(PvrtcEncode, RefusesSidesThatAreNotPowersOfTwoAndShortOutput) {
    std::vector<uint8_t> rgba(48 * 32 * 4), out(4096);
    EXPECT_FALSE(PvrtcEncoder::encode(rgba.data(), 48, 32, false, out.data(), out.size()));
    EXPECT_FALSE(PvrtcEncoder::encode(rgba.data(), 32, 0, false, out.data(), out.size()));
    EXPECT_FALSE(PvrtcEncoder::encode(rgba.data(), 32, 32, false, out.data(), 511));
    EXPECT_TRUE(PvrtcEncoder::encode(rgba.data(), 32, 32, false, out.data(), 512));
    EXPECT_FALSE(PvrtcEncoder::decode(out.data(), 32, 24, rgba.data()));
}

TEST(PvrtcEncode, EncodedSizeIsHalfAByteATexelFromEightByEight) {
    EXPECT_EQ(PvrtcEncoder::encodedSize(4, 4), 32u);
    EXPECT_EQ(PvrtcEncoder::encodedSize(8, 8), 32u);
    EXPECT_EQ(PvrtcEncoder::encodedSize(16, 2), 64u);
    EXPECT_EQ(PvrtcEncoder::encodedSize(32, 32), 512u);
    EXPECT_EQ(PvrtcEncoder::encodedSize(64, 32), 1024u);
}

}  // namespace
}  // namespace kite::basis
