#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "tests/transcoder/BasisFixture.h"
#include "transcoder/BasisFile.h"
#include "transcoder/Etc1BlockEncoder.h"
#include "transcoder/UastcBlock.h"

namespace kite::basis {
namespace {

using testing::BasisFixture;

// Every block of the all-modes picture against the reference's pixels, so a fault in
// one mode's layout names that mode.
TEST(UastcBlockTest, EveryModeDecodesExactly) {
    const BasisFixture fixture = BasisFixture::load("uastc_modes");
    const std::vector<uint8_t> expected = fixture.expectedPixels("RGBA32");
    BasisFile file;
    ASSERT_TRUE(file.parse(fixture.restored.data(), fixture.restored.size()));
    const SliceDescription& slice = file.slices()[0];
    ASSERT_EQ(expected.size(), size_t{slice.originalWidth} * slice.originalHeight * 4);
    ASSERT_EQ(slice.originalWidth % 4, 0u);

    std::array<int, UastcBlock::kModeCount> blocksOfMode{};
    std::array<int, UastcBlock::kModeCount> wrongPixelsOfMode{};
    for (uint32_t by = 0; by < slice.blocksY; ++by) {
        for (uint32_t bx = 0; bx < slice.blocksX; ++bx) {
            const uint8_t* block = file.bytes() + slice.data.offset + (size_t{by} * slice.blocksX + bx) * 16;
            const int mode = UastcBlock::modeOf(block);
            ASSERT_GE(mode, 0);
            BlockPixels pixels;
            ASSERT_TRUE(UastcBlock::unpack(block, pixels)) << "mode " << mode;
            ++blocksOfMode[mode];
            for (int i = 0; i < 16; ++i) {
                const size_t at = ((size_t{by} * 4 + i / 4) * slice.originalWidth + bx * 4 + i % 4) * 4;
                for (int c = 0; c < 4; ++c) wrongPixelsOfMode[mode] += pixels[i][c] != expected[at + c];
            }
        }
    }
    for (int mode = 0; mode < UastcBlock::kModeCount; ++mode) {
        EXPECT_GT(blocksOfMode[mode], 0) << "the picture has no block of mode " << mode;
        EXPECT_EQ(wrongPixelsOfMode[mode], 0) << "mode " << mode;
    }
}

// Arbitrary bytes (this suite runs under AddressSanitizer and UBSan) either decode or
// are refused, the same way by both outputs.
TEST(UastcBlockTest, ArbitraryBlocksDecodeOrFailCleanly) {
    std::mt19937 random(7);
    int refused = 0;
    for (int n = 0; n < 20000; ++n) {
        uint8_t block[16];
        for (uint8_t& byte : block) byte = static_cast<uint8_t>(random());
        BlockPixels pixels;
        uint8_t astc[16];
        const bool unpacked = UastcBlock::unpack(block, pixels);
        EXPECT_EQ(UastcBlock::writeAstc(block, astc), unpacked);
        refused += !unpacked;
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 20000);
}

// The encoder's ETC hints are choices for the colours it saw, so a fit that follows
// them comes close to a full search; hints read from the wrong bits do not.
TEST(UastcBlockTest, EtcHintsFitNearlyAsWellAsASearch) {
    const BasisFixture fixture = BasisFixture::load("uastc_alpha_mips");
    BasisFile file;
    ASSERT_TRUE(file.parse(fixture.restored.data(), fixture.restored.size()));
    const SliceDescription& slice = file.slices()[0];
    int64_t hintedError = 0, searchedError = 0;
    int hintedBlocks = 0;
    for (uint32_t i = 0; i < slice.blocksX * slice.blocksY; ++i) {
        const uint8_t* block = file.bytes() + slice.data.offset + size_t{i} * 16;
        BlockPixels pixels;
        ASSERT_TRUE(UastcBlock::unpack(block, pixels));
        UastcBlock::EtcHints hints;
        if (!UastcBlock::etcHints(block, hints)) continue;
        ++hintedBlocks;
        uint8_t etc1[8];
        hintedError += Etc1BlockEncoder::encodeWithLayout(pixels, hints.flip, hints.differential, hints.tables, etc1);
        searchedError += Etc1BlockEncoder::encode(pixels, etc1);
    }
    ASSERT_GT(hintedBlocks, 0);
    EXPECT_LE(hintedError, searchedError * 3 / 2);
}

}  // namespace
}  // namespace kite::basis
