/*
 * Drives Transcoder directly on the restored bytes of the fixtures and compares its output with
 * the reference pixels stored beside them. Each test starts a transcoder, which has to succeed
 * before anything else is asked of it, sizes a buffer for a level and transcodes into it. Plain
 * pixel formats must match exactly, while PVRTC1 is decoded again and held to a mean error.
 * Further tests cover row pitch, refused buffers, alpha sent to an opaque target, and video frames
 * requested in various orders.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/transcoder/BasisFixture.h"
#include "transcoder/PvrtcEncoder.h"
#include "transcoder/Transcoder.h"

namespace kite::basis {
namespace {

using testing::BasisFixture;

struct ReferenceCase {
    const char* fixture;
    // Selects the reference pixels and must describe the same format as target, which selects the
    // transcoder's output.
    const char* format;
    TranscoderTarget target;
};

std::ostream& operator<<(std::ostream& out, const ReferenceCase& c) { return out << c.fixture << "/" << c.format; }

// Expands our RGB565 output the way the reference tool writes it into its pictures.
std::vector<uint8_t> expand565(const std::vector<uint8_t>& packed) {
    // Low byte first, then the top bits of each field are repeated below it so that full scale
    // stays full: red 31 gives 248 | 7 = 255, green 32 gives 128 | 2 = 130. Alpha is fixed at 255
    // because RGB565 has none.
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i + 1 < packed.size(); i += 2) {
        const int v = packed[i] | (packed[i + 1] << 8);
        const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        rgba.insert(rgba.end(), {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                                 static_cast<uint8_t>((b << 3) | (b >> 2)), 255});
    }
    return rgba;
}

class ReferenceOutputTest : public ::testing::TestWithParam<ReferenceCase> {};

// ETC1S and UASTC decode to exact integers, so every level must equal the reference's
// pixels.
TEST_P(ReferenceOutputTest, EveryLevelMatchesTheReferenceUnpack) {
    const ReferenceCase& c = GetParam();
    const BasisFixture fixture = BasisFixture::load(c.fixture);
    const std::vector<uint8_t> expected = fixture.expectedPixels(c.format);
    ASSERT_FALSE(expected.empty());

    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();
    size_t offset = 0;
    for (uint32_t level = 0; level < transcoder.levelCount(0); ++level) {
        ImageLevelInfo info;
        ASSERT_TRUE(transcoder.imageLevelInfo(0, level, info));
        const size_t pixelCount = size_t{info.originalWidth} * info.originalHeight;
        // Counting pixels is enough because the targets used here are plain pixels, 4 bytes each
        // for Rgba32 and 2 for Rgb565. A block format would have to be sized by blocks.
        std::vector<uint8_t> out(pixelCount * traitsOf(c.target).bytesPerUnit);
        ASSERT_TRUE(transcoder.transcodeImageLevel(0, level, c.target, out.data(), out.size())) << transcoder.error();
        // From here on out holds 4 bytes a pixel for either target, which keeps offset in step
        // with the reference.
        if (c.target == TranscoderTarget::Rgb565) out = expand565(out);

        // Has to come before the slice below, since moving an iterator past the end is undefined.
        ASSERT_LE(offset + out.size(), expected.size());
        const std::vector<uint8_t> reference(expected.begin() + offset, expected.begin() + offset + out.size());
        // Compared byte by byte so that a failure names the first wrong level, pixel and channel.
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], reference[i]) << "level " << level << ", pixel " << i / 4 << ", channel " << i % 4;
        }
        // The reference holds its levels back to back: after a 30 x 22 level the next one starts
        // 2,640 bytes further on.
        offset += out.size();
    }
    // Catches a transcoder that reports fewer levels than the reference holds, which the loop
    // alone would let pass.
    EXPECT_EQ(offset, expected.size());
}

// Rgb565 is paired only with opaque fixtures, as its expansion always gives alpha 255.
INSTANTIATE_TEST_SUITE_P(Etc1s, ReferenceOutputTest,
                         ::testing::Values(ReferenceCase{"etc1s_opaque", "RGBA32", TranscoderTarget::Rgba32},
                                           ReferenceCase{"etc1s_opaque", "RGB565", TranscoderTarget::Rgb565},
                                           ReferenceCase{"etc1s_alpha_mips", "RGBA32", TranscoderTarget::Rgba32},
                                           ReferenceCase{"etc1s_odd_mips", "RGBA32", TranscoderTarget::Rgba32}));
INSTANTIATE_TEST_SUITE_P(Uastc, ReferenceOutputTest,
                         ::testing::Values(ReferenceCase{"uastc_opaque", "RGBA32", TranscoderTarget::Rgba32},
                                           ReferenceCase{"uastc_opaque", "RGB565", TranscoderTarget::Rgb565},
                                           ReferenceCase{"uastc_alpha_mips", "RGBA32", TranscoderTarget::Rgba32},
                                           ReferenceCase{"uastc_modes", "RGBA32", TranscoderTarget::Rgba32}));

class TranscoderOptionsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests below can rely on
    // a started transcoder.
    void SetUp() override {
        ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();
    }
    // The order of these members counts: expected is read from fixture, and transcoder, declared
    // last, is destroyed before the bytes it was started on.
    BasisFixture fixture = BasisFixture::load("etc1s_odd_mips");
    std::vector<uint8_t> expected = fixture.expectedPixels("RGBA32");
    Transcoder transcoder;
};

// Partial blocks count as whole ones: 30 / 4 rounds up to 8 and 22 / 4 to 6, hence 48. The last
// two calls ask one past the last level and one past the only image.
TEST_F(TranscoderOptionsTest, LevelInfoCoversPartialBlocks) {
    ImageLevelInfo info;
    ASSERT_TRUE(transcoder.imageLevelInfo(0, 0, info));
    EXPECT_EQ(info.originalWidth, 30u);
    EXPECT_EQ(info.originalHeight, 22u);
    EXPECT_EQ(info.blocksX, 8u);
    EXPECT_EQ(info.blocksY, 6u);
    EXPECT_EQ(info.totalBlocks, 48u);
    EXPECT_TRUE(info.hasAlpha);
    EXPECT_FALSE(transcoder.imageLevelInfo(0, transcoder.levelCount(0), info));
    EXPECT_FALSE(transcoder.imageLevelInfo(1, 0, info));
}

// Wider rows leave the bytes past each row's end untouched.
TEST_F(TranscoderOptionsTest, RowsCanBeWiderAndMoreThanThePicture) {
    // Both are in pixels for Rgba32, against a picture of 30 x 22.
    constexpr uint32_t kPitch = 40, kRows = 25;
    std::vector<uint8_t> out(kPitch * kRows * 4, 0xAB);
    ASSERT_TRUE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgba32, out.data(), out.size(), 0, kPitch, kRows));
    for (uint32_t y = 0; y < kRows; ++y) {
        for (uint32_t x = 0; x < kPitch; ++x) {
            for (int c = 0; c < 4; ++c) {
                const uint8_t got = out[(y * kPitch + x) * 4 + c];
                // The two buffers have different strides: pixel (0, 1) lies at byte 160 of out but
                // at byte 120 of expected, whose rows are packed.
                const uint8_t want = x < 30 && y < 22 ? expected[(y * 30 + x) * 4 + c] : 0xAB;
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
    }
}

// In turn: one byte short, a row pitch of 29 under the width of 30, one byte short of 48 ASTC
// blocks, and no buffer. The real buffer has 2,640 bytes, so only the sizes passed in are too
// small.
TEST_F(TranscoderOptionsTest, OutputThatCannotHoldTheLevelIsRefused) {
    std::vector<uint8_t> out(30 * 22 * 4);
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgba32, out.data(), out.size() - 1));
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgba32, out.data(), out.size(), 0, 29));
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Astc4x4Rgba, out.data(), 48 * 16 - 1));
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgba32, nullptr, out.size()));
}

// With the flag, an opaque target carries the alpha channel (as grey) instead of the
// colour.
TEST_F(TranscoderOptionsTest, AlphaCanBeTranscodedIntoOpaqueFormats) {
    std::vector<uint8_t> out(30 * 22 * 2);
    ASSERT_TRUE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgb565, out.data(), out.size(),
                                               Transcoder::kTranscodeAlphaToOpaqueFormats));
    const std::vector<uint8_t> rgba = expand565(out);
    // Green is compared because its 6 bits make it the finest channel. Its levels lie about 4
    // apart, so rounding costs up to 2: alpha 128 becomes level 32, which expands to 130.
    for (size_t i = 0; i < 30 * 22; ++i) ASSERT_NEAR(rgba[i * 4 + 1], expected[i * 4 + 3], 2) << "pixel " << i;
}

// No driver here samples PVRTC, so its output is checked with the format's decoder.
// PVRTC1 blends every texel with neighbouring blocks, wrapping around the picture's
// edges, so small pictures with different colours on opposite edges, and the noise
// of the all-modes picture, cost it more than the block formats.
struct PvrtcCase {
    const char* fixture;
    TranscoderTarget target;
    double meanError;  // average difference over the channels the target keeps
};

std::ostream& operator<<(std::ostream& out, const PvrtcCase& c) { return out << c.fixture << "/" << traitsOf(c.target).name; }

class PvrtcOutputTest : public ::testing::TestWithParam<PvrtcCase> {};

TEST_P(PvrtcOutputTest, DecodesCloseToTheReference) {
    const PvrtcCase& c = GetParam();
    const BasisFixture fixture = BasisFixture::load(c.fixture);
    const std::vector<uint8_t> expected = fixture.expectedPixels("RGBA32");
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();
    ImageLevelInfo info;
    ASSERT_TRUE(transcoder.imageLevelInfo(0, 0, info));
    std::vector<uint8_t> blocks(Transcoder::pvrtcSize(info.originalWidth, info.originalHeight));
    ASSERT_TRUE(transcoder.transcodeImageLevel(0, 0, c.target, blocks.data(), blocks.size())) << transcoder.error();
    // This call gets the buffer that is decoded next, so a refusal must leave the finished blocks
    // intact.
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, c.target, blocks.data(), blocks.size() - 1));

    std::vector<uint8_t> decoded(size_t{info.originalWidth} * info.originalHeight * 4);
    ASSERT_TRUE(PvrtcEncoder::decode(blocks.data(), info.originalWidth, info.originalHeight, decoded.data()));
    // The decoder writes four channels whatever the target. For an opaque target alpha is left out
    // of the mean and must be 255 in every pixel instead.
    const int channels = traitsOf(c.target).keepsAlpha ? 4 : 3;
    double total = 0;
    for (size_t i = 0; i < size_t{info.originalWidth} * info.originalHeight; ++i) {
        for (int ch = 0; ch < channels; ++ch) total += std::abs(decoded[i * 4 + ch] - expected[i * 4 + ch]);
        if (channels == 3) {
            EXPECT_EQ(decoded[i * 4 + 3], 255) << "pixel " << i;
        }
    }
    // The divisor counts channel samples: 32 x 32 with three channels is 3,072, so a limit of 8.5
    // allows a total of 26,112.
    EXPECT_LE(total / (double(info.originalWidth) * info.originalHeight * channels), c.meanError);
}

INSTANTIATE_TEST_SUITE_P(Levels, PvrtcOutputTest,
                         ::testing::Values(PvrtcCase{"etc1s_opaque", TranscoderTarget::Pvrtc1Rgb, 8.5},
                                           PvrtcCase{"etc1s_alpha_mips", TranscoderTarget::Pvrtc1Rgba, 10.0},
                                           PvrtcCase{"uastc_opaque", TranscoderTarget::Pvrtc1Rgb, 5.0},
                                           PvrtcCase{"uastc_modes", TranscoderTarget::Pvrtc1Rgba, 22.0}));

// A plain TEST that takes no parameter, so it runs as PvrtcOutputTest, while the cases above run
// under Levels/PvrtcOutputTest.
TEST(PvrtcOutputTest, SidesThatAreNotPowersOfTwoAreRefused) {
    const BasisFixture fixture = BasisFixture::load("etc1s_odd_mips");  // 30 x 22
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();
    // The buffer has the full size for 30 x 22, which leaves the sides as the reason for the
    // refusal. The exact message is part of the check.
    std::vector<uint8_t> blocks(Transcoder::pvrtcSize(30, 22));
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Pvrtc1Rgba, blocks.data(), blocks.size()));
    EXPECT_STREQ(transcoder.error(), "PVRTC1 needs sides that are powers of two");
}

// The P-frames of a texture video repeat blocks of the frame before them, so any frame,
// asked for in any order, must come out as the reference played it.
class TextureVideoTest : public ::testing::TestWithParam<std::vector<uint32_t>> {};

TEST_P(TextureVideoTest, EveryFrameMatchesTheReference) {
    const BasisFixture fixture = BasisFixture::load("etc1s_video");
    const std::vector<uint8_t> expected = fixture.expectedPixels("RGBA32");
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();
    // Video frames are separate images, each read at level 0, not levels of one image.
    ASSERT_EQ(transcoder.imageCount(), 4u);
    const size_t frameBytes = 32 * 32 * 4;
    ASSERT_EQ(expected.size(), 4 * frameBytes);
    // One transcoder serves the whole sequence, so whatever it keeps from one frame must not spoil
    // the next. Frame 2, for example, is compared with reference bytes 8,192 to 12,287.
    for (const uint32_t frame : GetParam()) {
        std::vector<uint8_t> out(frameBytes);
        ASSERT_TRUE(transcoder.transcodeImageLevel(frame, 0, TranscoderTarget::Rgba32, out.data(), out.size()))
            << transcoder.error();
        const std::vector<uint8_t> reference(expected.begin() + frame * frameBytes,
                                             expected.begin() + (frame + 1) * frameBytes);
        EXPECT_EQ(out, reference) << "frame " << frame;
    }
}

// Playback order, then the last frame before any other, then a frame asked for twice and followed
// by its successor.
INSTANTIATE_TEST_SUITE_P(Orders, TextureVideoTest,
                         ::testing::Values(std::vector<uint32_t>{0, 1, 2, 3}, std::vector<uint32_t>{3, 1, 2, 0},
                                           std::vector<uint32_t>{2, 2, 3}));

}  // namespace
}  // namespace kite::basis
