/*
 * Checks recognition of Basis textures, the choice of a format to transcode them to, and the
 * memory stream used for TIFF data. Basis files are made by hand as a header plus counting bytes,
 * then loaded through Image or given to BasisReader directly. The transcoder and the device
 * capabilities are static state, set before the call that depends on them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "FixtureImages.h"
#include "foundation/Configuration.h"
#include "foundation/image/BasisReader.h"
#include "foundation/image/Image.h"
#include "foundation/image/TiffMemoryStream.h"

namespace kite {
namespace {

using test::Bytes;
using test::FixtureImages;

// A Basis header ("sB", version 0x13, 77-byte header) followed by `dataBytes` bytes.
Bytes basisFile(uint32_t declaredData, size_t dataBytes) {
    Bytes bytes(77, 0);
    // The signature is stored low byte first: 0x73, 0x42, which reads "sB".
    FixtureImages::putLE16(bytes, 0, 0x4273);
    FixtureImages::putLE16(bytes, 2, 0x13);
    FixtureImages::putLE16(bytes, 4, 77);
    FixtureImages::putLE32(bytes, 8, declaredData);
    for (size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<unsigned char>(i));
    return bytes;
}

TEST(BasisReaderTest, DetectsTheHeaderAndFailsWithoutATranscoder) {
    Bytes file = basisFile(20, 20);
    const Bytes original = file;
    Image image;
    // Loading fails, but the file type is still set, so a caller can tell a recognised file that
    // cannot be transcoded from an unknown one.
    EXPECT_FALSE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image.getFileType(), ImageFileType::BASIS);
    EXPECT_EQ(image.getData(), nullptr);
    // The trailer is restored in a copy: the caller's bytes are left as they were.
    EXPECT_EQ(file, original);
}

TEST(BasisReaderTest, HeaderMustFitTheBytes) {
    // The header promises 40 bytes of data and only 20 follow.
    const Bytes declaresTooMuch = basisFile(40, 20);
    EXPECT_FALSE(BasisReader::isBasis(declaresTooMuch.data(), declaresTooMuch.size()));
    // With no data the file is exactly the 77-byte header, so 77 bytes are accepted and 76 are one
    // too few.
    const Bytes headerCut = basisFile(0, 0);
    EXPECT_FALSE(BasisReader::isBasis(headerCut.data(), 76));
    EXPECT_TRUE(BasisReader::isBasis(headerCut.data(), 77));
}

TEST(BasisReaderTest, AnInstalledTranscoderIsCalledWithTheRestoredBytes) {
    // Static, so that the lambda can use it without a capture.
    static Bytes seen;
    BasisReader::setTranscoder([](const unsigned char* bytes, size_t length, ImageContent& out) {
        seen.assign(bytes, bytes + length);
        out.width = 1;
        out.height = 1;
        out.renderFormat = ImagePixelFormat::RGBA8888;
        // One RGBA8888 pixel takes 4 bytes, which matches the 1 by 1 size set above.
        return out.copyPixels("test transcoder", bytes, 4);
    });
    Bytes file = basisFile(10, 10);
    // The expected bytes are made by applying the same trailer step to a copy, so the test does
    // not depend on how that step works.
    Bytes restored = file;
    BasisReader::unscrambleTrailer(restored.data(), restored.size());
    Image image;
    EXPECT_TRUE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(seen, restored);
    // The transcoder is shared by all readers, and the test that expects none would fail if this
    // one stayed installed.
    BasisReader::setTranscoder(nullptr);
}

struct TargetCase {
    const char* name;
    Configuration::Capabilities capabilities;
    bool hasAlpha;
    BasisReader::Target target;
    ImagePixelFormat format;
};

// Flags are given as pointers to members, so each case names only what its device supports.
Configuration::Capabilities supporting(std::initializer_list<bool Configuration::Capabilities::*> flags) {
    Configuration::Capabilities capabilities;
    for (auto flag : flags) capabilities.*flag = true;
    return capabilities;
}

using C = Configuration::Capabilities;
using T = BasisReader::Target;

// Each row with several flags fixes an order of preference: ASTC before BPTC, BPTC and S3TC before
// ETC2, ETC2 before PVRTC. Alpha picks the variant within S3TC and PVRTC, while BC7 is chosen in
// its RGBA form even without alpha. With nothing usable the output is uncompressed.
std::vector<TargetCase> targetCases() {
    return {
        {"AstcFirst", supporting({&C::supportsASTC, &C::supportsBPTC, &C::supportsETC2}), true, T::ASTC_4x4_RGBA,
         ImagePixelFormat::ASTC_4x4},
        {"BptcNext", supporting({&C::supportsBPTC, &C::supportsETC2}), false, T::BC7_RGBA, ImagePixelFormat::BC7},
        {"Etc2BeforePvrtc", supporting({&C::supportsETC2, &C::supportsPVRTC}), true, T::ETC2_RGBA,
         ImagePixelFormat::ETC2_RGBA},
        {"PvrtcWithAlpha", supporting({&C::supportsPVRTC}), true, T::PVRTC1_4_RGBA, ImagePixelFormat::PVRTC4A},
        {"PvrtcWithoutAlpha", supporting({&C::supportsPVRTC}), false, T::PVRTC1_4_RGB, ImagePixelFormat::PVRTC4},
        {"S3tcBeforeEtc2WithAlpha", supporting({&C::supportsS3TC, &C::supportsETC2}), true, T::BC3_RGBA,
         ImagePixelFormat::DXT5},
        {"S3tcBeforeEtc2WithoutAlpha", supporting({&C::supportsS3TC, &C::supportsETC2}), false, T::BC1_RGB,
         ImagePixelFormat::DXT1},
        // ETC1 is never sampled on the target devices, whatever the driver said.
        {"Etc1IsIgnored", supporting({&C::supportsETC1}), true, T::RGBA32, ImagePixelFormat::RGBA8888},
        {"NothingCompressedWithoutAlpha", supporting({}), false, T::RGB565, ImagePixelFormat::RGB565},
    };
}

class BasisTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(BasisTargetTest, PicksTheFirstSupportedOutput) {
    const TargetCase& c = GetParam();
    // Must come before chooseTarget, which takes only the alpha flag and gets the capabilities
    // from Configuration.
    Configuration::setCapabilitiesForTesting(c.capabilities);
    const BasisReader::TargetChoice choice = BasisReader::chooseTarget(c.hasAlpha);
    EXPECT_EQ(choice.target, c.target);
    EXPECT_EQ(choice.format, c.format);
}

INSTANTIATE_TEST_SUITE_P(Devices, BasisTargetTest, ::testing::ValuesIn(targetCases()),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST(TiffMemoryStreamTest, SeeksFromEachOrigin) {
    const unsigned char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    TiffMemoryStream stream(bytes, sizeof bytes);
    EXPECT_EQ(stream.seek(-3, SEEK_END), 7u);
    EXPECT_EQ(stream.seek(0, SEEK_END), 10u);
    EXPECT_EQ(stream.seek(4, SEEK_SET), 4u);
    EXPECT_EQ(stream.seek(-1, SEEK_CUR), 3u);
    // Position 10 is the last one allowed, so one past the end fails, as does 10 - 11 = -1. Both
    // failures leave the offset at 3.
    EXPECT_EQ(stream.seek(1, SEEK_END), TiffMemoryStream::kSeekFailed);
    EXPECT_EQ(stream.seek(-11, SEEK_END), TiffMemoryStream::kSeekFailed);
    EXPECT_EQ(stream.offset(), 3u);
}

TEST(TiffMemoryStreamTest, ReadsOnlyWhatIsThere) {
    const unsigned char bytes[4] = {10, 11, 12, 13};
    TiffMemoryStream stream(bytes, sizeof bytes);
    unsigned char target[4] = {};
    stream.seek(2, SEEK_SET);
    // Two bytes remain, and a request for three gives none of them instead of a short read. The
    // position stays at 2, so the next read still gets 12 and 13.
    EXPECT_EQ(stream.read(target, 3), 0);
    EXPECT_EQ(stream.read(target, 2), 2);
    EXPECT_EQ(target[0], 12);
    EXPECT_EQ(target[1], 13);
    EXPECT_EQ(stream.read(target, 1), 0);
}

}  // namespace
}  // namespace kite
