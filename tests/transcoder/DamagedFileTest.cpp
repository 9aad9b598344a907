// Files from the network or a half-finished download must fail cleanly: this suite
// also runs under AddressSanitizer, which turns any read or write outside a buffer
// into a failure.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/transcoder/BasisFixture.h"
#include "transcoder/BasisFile.h"
#include "transcoder/Crc16.h"
#include "transcoder/Transcoder.h"

namespace kite::basis {
namespace {

using testing::BasisFixture;

constexpr size_t kHeaderCrcOffset = 6;
constexpr size_t kDataCrcOffset = 12;
constexpr size_t kSliceTableOffsetField = 65;
constexpr size_t kSliceDescriptionSize = 23;

void putLittleEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t readLittleEndian(const std::vector<uint8_t>& bytes, size_t offset, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[offset + i];
    return value;
}

// Recomputes both CRCs, so a damage reaches the checks behind them.
void sealCrcs(std::vector<uint8_t>& bytes) {
    putLittleEndian(bytes, kDataCrcOffset, crc16(bytes.data() + 77, bytes.size() - 77), 2);
    putLittleEndian(bytes, kHeaderCrcOffset, crc16(bytes.data() + 8, 77 - 8), 2);
}

size_t sliceField(const std::vector<uint8_t>& bytes, int slice, size_t fieldOffset) {
    return readLittleEndian(bytes, kSliceTableOffsetField, 4) + slice * kSliceDescriptionSize + fieldOffset;
}

// Starts and transcodes every level to every target; true only when all of it worked.
bool transcodesEverything(const std::vector<uint8_t>& bytes) {
    Transcoder transcoder;
    if (!transcoder.start(bytes.data(), bytes.size())) return false;
    bool allWorked = true;
    const TranscoderTarget targets[] = {TranscoderTarget::Rgba32, TranscoderTarget::Rgb565, TranscoderTarget::Etc2Rgba,
                                        TranscoderTarget::Astc4x4Rgba, TranscoderTarget::Bc7Rgba};
    for (uint32_t level = 0; level < transcoder.levelCount(0); ++level) {
        ImageLevelInfo info;
        if (!transcoder.imageLevelInfo(0, level, info)) return false;
        for (TranscoderTarget target : targets) {
            const uint32_t units = traitsOf(target).compressed ? info.totalBlocks : info.originalWidth * info.originalHeight;
            std::vector<uint8_t> out(size_t{units} * traitsOf(target).bytesPerUnit);
            allWorked &= transcoder.transcodeImageLevel(0, level, target, out.data(), out.size());
        }
    }
    return allWorked;
}

class DamagedFileTest : public ::testing::Test {
protected:
    BasisFixture fixture = BasisFixture::load("etc1s_alpha_mips");
    std::vector<uint8_t>& bytes = fixture.restored;
};

TEST_F(DamagedFileTest, TheUndamagedFileTranscodes) { EXPECT_TRUE(transcodesEverything(bytes)); }

TEST_F(DamagedFileTest, EveryTruncationIsRefused) {
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_FALSE(transcodesEverything(cut)) << "cut to " << length << " bytes";
    }
}

TEST_F(DamagedFileTest, AHeaderWithAWrongCrcIsNotABasisFile) {
    bytes[30] ^= 0x10;  // inside the reserved field, covered only by the header CRC
    EXPECT_FALSE(Transcoder::validateHeader(bytes.data(), bytes.size()));
}

TEST_F(DamagedFileTest, DataWithAWrongCrcIsRefusedAtStart) {
    bytes[bytes.size() / 2] ^= 0x01;
    Transcoder transcoder;
    EXPECT_TRUE(Transcoder::validateHeader(bytes.data(), bytes.size()));
    EXPECT_FALSE(transcoder.start(bytes.data(), bytes.size()));
    EXPECT_STREQ(transcoder.error(), "the data CRC does not match");
}

// The file as shipped still has its trailer scrambled: its header is recognised (the
// image decoder detects the type before restoring the trailer), its data is not.
TEST_F(DamagedFileTest, AStillScrambledFileIsDetectedButNotStarted) {
    Transcoder transcoder;
    EXPECT_TRUE(Transcoder::validateHeader(fixture.scrambled.data(), fixture.scrambled.size()));
    EXPECT_FALSE(transcoder.start(fixture.scrambled.data(), fixture.scrambled.size()));
}

struct AbsurdField {
    const char* what;
    int slice;           // -1: a header field
    size_t offset;       // in the header, or in the slice's description
    int byteCount;
    uint32_t value;
};

std::ostream& operator<<(std::ostream& out, const AbsurdField& f) { return out << f.what; }

class AbsurdFieldTest : public DamagedFileTest, public ::testing::WithParamInterface<AbsurdField> {};

TEST_P(AbsurdFieldTest, IsRefusedBeforeAnythingIsDecoded) {
    const AbsurdField& f = GetParam();
    const size_t at = f.slice < 0 ? f.offset : sliceField(bytes, f.slice, f.offset);
    putLittleEndian(bytes, at, f.value, f.byteCount);
    sealCrcs(bytes);
    BasisFile file;
    EXPECT_FALSE(file.parse(bytes.data(), bytes.size()));
    EXPECT_FALSE(transcodesEverything(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AbsurdFieldTest,
    ::testing::Values(AbsurdField{"slice count of 2^24 - 1", -1, 14, 3, 0xFFFFFF},
                      AbsurdField{"no slices", -1, 14, 3, 0},
                      AbsurdField{"more images than slices", -1, 17, 3, 13},
                      AbsurdField{"slice table past the end", -1, 65, 4, 0xFFFFFFF0},
                      AbsurdField{"endpoint codebook past the end", -1, 41, 4, 0x7FFFFFFF},
                      AbsurdField{"selector codebook longer than the file", -1, 54, 3, 0xFFFFFF},
                      AbsurdField{"tables past the end", -1, 61, 4, 0xFFFFFFFF},
                      AbsurdField{"data size beyond the file", -1, 8, 4, 0xFFFFFFFF},
                      AbsurdField{"width of 65535", 0, 5, 2, 0xFFFF},
                      AbsurdField{"zero height", 0, 7, 2, 0},
                      AbsurdField{"block count that does not match the width", 0, 9, 2, 200},
                      AbsurdField{"slice data past the end", 0, 13, 4, 0xFFFFFF00},
                      AbsurdField{"slice data longer than the file", 2, 17, 4, 0x10000},
                      AbsurdField{"image index beyond the image count", 2, 0, 3, 5},
                      AbsurdField{"alpha slice of another level", 1, 3, 1, 3}));

// Flipped bits anywhere behind the header, with CRCs made to match, reach the
// codebook and slice decoders; whatever they decode to, nothing is read or written
// outside the buffers.
TEST_F(DamagedFileTest, RandomDamageBehindValidCrcsStaysInsideTheBuffers) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<size_t> position(77, bytes.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> damaged = bytes;
        for (int flips = 0; flips < 1 + round % 4; ++flips) damaged[position(random)] ^= static_cast<uint8_t>(1 << bit(random));
        sealCrcs(damaged);
        refused += transcodesEverything(damaged) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);
}

// A few bytes must not keep the decoder busy with a picture they cannot describe.
TEST_F(DamagedFileTest, ASliceClaimingAHugePictureEndsWithItsBits) {
    for (int slice = 0; slice < 2; ++slice) {
        putLittleEndian(bytes, sliceField(bytes, slice, 5), 16384, 2);
        putLittleEndian(bytes, sliceField(bytes, slice, 7), 16384, 2);
        putLittleEndian(bytes, sliceField(bytes, slice, 9), 4096, 2);
        putLittleEndian(bytes, sliceField(bytes, slice, 11), 4096, 2);
    }
    sealCrcs(bytes);
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(bytes.data(), bytes.size())) << transcoder.error();
    std::vector<uint8_t> out(4096 * 4096 * 8);
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Etc1Rgb, out.data(), out.size()));
    EXPECT_STREQ(transcoder.error(), "a colour slice is damaged");
}

struct UastcDamage {
    const char* name;
    // Rewrites the first block of the first slice (16 bytes); the CRCs are resealed.
    void (*damage)(uint8_t* block);
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const UastcDamage& d) { return out << d.name; }

class DamagedUastcTest : public ::testing::TestWithParam<UastcDamage> {};

// A block whose CRCs were recomputed over the damage reaches the block decoder, which
// must refuse it rather than read tables out of range.
TEST_P(DamagedUastcTest, IsRefusedWithAReason) {
    BasisFixture fixture = BasisFixture::load("uastc_alpha_mips");
    std::vector<uint8_t>& bytes = fixture.restored;
    ASSERT_TRUE(transcodesEverything(bytes));
    const uint32_t data = readLittleEndian(bytes, sliceField(bytes, 0, 13), 4);
    GetParam().damage(bytes.data() + data);
    sealCrcs(bytes);

    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(bytes.data(), bytes.size())) << transcoder.error();
    for (const TranscoderTarget target : {TranscoderTarget::Rgba32, TranscoderTarget::Astc4x4Rgba,
                                          TranscoderTarget::Etc1Rgb, TranscoderTarget::Bc7Rgba}) {
        std::vector<uint8_t> out(32 * 32 * 4);
        EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, target, out.data(), out.size())) << traitsOf(target).name;
        EXPECT_STREQ(transcoder.error(), GetParam().error);
    }
}

void setBits(uint8_t* block, int first, int count, uint32_t value) {
    for (int i = 0; i < count; ++i) {
        const int bit = first + i;
        block[bit / 8] = static_cast<uint8_t>((block[bit / 8] & ~(1u << (bit % 8))) | (((value >> i) & 1) << (bit % 8)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DamagedUastcTest,
    ::testing::Values(
        // 7-bit code 0x45 is kept for modes yet to come.
        UastcDamage{"ReservedModeCode", [](uint8_t* b) { setBits(b, 0, 7, 0x45); }, "a UASTC block is damaged"},
        // Mode 2 (code 0x1D), 15 hint bits, then a two-subset shape index of 31 (of 30).
        UastcDamage{"TwoSubsetShapeOutOfRange",
                    [](uint8_t* b) { setBits(b, 0, 5, 0x1D), setBits(b, 20, 5, 31); }, "a UASTC block is damaged"},
        // Mode 3 (code 0x03): a three-subset shape index of 15 (of 11).
        UastcDamage{"ThreeSubsetShapeOutOfRange",
                    [](uint8_t* b) { setBits(b, 0, 5, 0x03), setBits(b, 20, 4, 15); }, "a UASTC block is damaged"},
        // Mode 0 (code 0x1): its six endpoint trits start at bit 19; 255 is no group of
        // five trits (at most 242).
        UastcDamage{"TritGroupOutOfRange",
                    [](uint8_t* b) { setBits(b, 0, 4, 0x1), setBits(b, 19, 8, 255); }, "a UASTC block is damaged"}));

// A video whose first frame lost its I-frame mark has nothing for its P-frames to
// repeat.
TEST(DamagedVideoTest, PFramesWithoutAnIFrameAreRefused) {
    BasisFixture fixture = BasisFixture::load("etc1s_video");
    std::vector<uint8_t>& bytes = fixture.restored;
    bytes[sliceField(bytes, 0, 4)] &= static_cast<uint8_t>(~2u);
    sealCrcs(bytes);
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(bytes.data(), bytes.size())) << transcoder.error();
    std::vector<uint8_t> out(32 * 32 * 4);
    for (uint32_t frame = 0; frame < 4; ++frame) {
        EXPECT_FALSE(transcoder.transcodeImageLevel(frame, 0, TranscoderTarget::Rgba32, out.data(), out.size()));
        EXPECT_STREQ(transcoder.error(), "a P-frame has no I-frame before it");
    }
}

TEST(TruncatedUastcFileTest, EveryTruncationIsRefused) {
    const std::vector<uint8_t> bytes = BasisFixture::load("uastc_alpha_mips").restored;
    ASSERT_TRUE(transcodesEverything(bytes));
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_FALSE(transcodesEverything(cut)) << "cut to " << length << " bytes";
    }
}

TEST(ShortUastcSliceTest, IsRefused) {
    BasisFixture fixture = BasisFixture::load("uastc_opaque");
    std::vector<uint8_t>& bytes = fixture.restored;
    putLittleEndian(bytes, sliceField(bytes, 0, 17), 16 * 63, 4);  // one block short
    sealCrcs(bytes);
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(bytes.data(), bytes.size())) << transcoder.error();
    std::vector<uint8_t> out(32 * 32 * 4);
    EXPECT_FALSE(transcoder.transcodeImageLevel(0, 0, TranscoderTarget::Rgba32, out.data(), out.size()));
    EXPECT_STREQ(transcoder.error(), "a UASTC slice is shorter than its blocks");
}

}  // namespace
}  // namespace kite::basis
