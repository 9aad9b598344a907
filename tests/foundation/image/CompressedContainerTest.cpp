/*
 * Checks how Image reads PVR, PKM and DDS files held in memory: some must load, others must be
 * refused. Two tables of cases pair a set of device capabilities with a function that builds the
 * file's bytes, and GoogleTest runs one parameterised test body over each table. Both bodies
 * install the case's capabilities first, because that state is shared through Configuration and
 * affects which formats are accepted; then they build the bytes and hand them to Image. Loaded
 * files are compared on format, size and level layout, refused ones on the detected type and on
 * holding no pixel data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ContainerFixtures.h"
#include "foundation/Configuration.h"
#include "foundation/image/Image.h"

namespace kite {
namespace {

using test::Bytes;
using test::ContainerFixtures;

constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ULL;
constexpr uint64_t kPvr3Bgra8888 = 0x0808080861726762ULL;
constexpr uint64_t kPvr3Pvrtc4Rgb = 2;
constexpr uint64_t kPvr3Etc1 = 6;
constexpr uint32_t kPvr2Rgba8888 = 18;
constexpr uint32_t kPvr2Pvrtc4Rgba = 25;
constexpr uint32_t kPvr2Bgra8888 = 26;

// NPOT support is on by default, so a size such as 6 x 5 is not turned away for its shape; the one
// case about that shape passes false for it.
Configuration::Capabilities device(bool pvrtc, bool bgra8888 = false, bool npot = true) {
    Configuration::Capabilities capabilities;
    capabilities.supportsNPOT = npot;
    capabilities.supportsPVRTC = pvrtc;
    capabilities.supportsBGRA8888 = bgra8888;
    return capabilities;
}

Configuration::Capabilities s3tcDevice() {
    Configuration::Capabilities capabilities = device(false);
    capabilities.supportsS3TC = true;
    return capabilities;
}

// One file that must load, with the result expected of it. `make` is a function rather than a byte
// array, so the bytes are built when the test runs and not while the table is registered.
struct ContainerCase {
    const char* name;
    Configuration::Capabilities capabilities;
    std::function<Bytes()> make;
    ImageFileType fileType;
    ImagePixelFormat format;
    int width;
    int height;
    bool premultiplied;
    // Byte length of each mipmap level, largest first. Offsets are not listed because the test
    // derives them as a running sum; an empty list means that no mipmaps may be reported.
    std::vector<int32_t> levelLengths;
};

// The lengths follow from halving each side per level, down to one pixel. RGBA8888 at 4 x 4 gives
// 64, 16 and 4 bytes, 84 in total. PVRTC at 4 bits per pixel takes at least 2 x 2 blocks of 8
// bytes, so its 8 x 8, 4 x 4 and 2 x 2 levels take 32 bytes each.
std::vector<ContainerCase> acceptedCases() {
    // The PVR v3 file declaring 20 levels carries all 80 bytes for them, so its 16 levels come
    // from the cap and not from short data. A DDS mipmap count of 0 must still give one level. The
    // 6 x 5 PKM is padded to 8 x 8, four blocks of 16 bytes, hence its 64 bytes.
    return {
        {"Pvr2UncompressedLevelsShrinkToOnePixel", device(false),
         [] { return ContainerFixtures::pvr2(kPvr2Rgba8888, 4, 4, 84, 84); }, ImageFileType::PVR,
         ImagePixelFormat::RGBA8888, 4, 4, false, {64, 16, 4}},
        {"Pvr2NonSquareUncompressedLevels", device(false),
         [] { return ContainerFixtures::pvr2(kPvr2Rgba8888, 4, 1, 28, 28); }, ImageFileType::PVR,
         ImagePixelFormat::RGBA8888, 4, 1, false, {16, 8, 4}},
        {"Pvr2PvrtcKeepsTwoBlockMinimum", device(true),
         [] { return ContainerFixtures::pvr2(kPvr2Pvrtc4Rgba, 8, 8, 96, 96); }, ImageFileType::PVR,
         ImagePixelFormat::PVRTC4A, 8, 8, false, {32, 32, 32}},
        {"Pvr2BgraWithDeviceSupport", device(false, true),
         [] { return ContainerFixtures::pvr2(kPvr2Bgra8888, 2, 2, 16, 16); }, ImageFileType::PVR,
         ImagePixelFormat::BGRA8888, 2, 2, false, {16}},
        {"Pvr3PvrtcMipChain", device(true),
         [] { return ContainerFixtures::pvr3(kPvr3Pvrtc4Rgb, 0, 256, 256, 9, 0, 43776); }, ImageFileType::PVR,
         ImagePixelFormat::PVRTC4, 256, 256, false, {32768, 8192, 2048, 512, 128, 32, 32, 32, 32}},
        {"Pvr3PremultipliedFlag", device(false),
         [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 2, 2, 2, 1, 0, 16); }, ImageFileType::PVR,
         ImagePixelFormat::RGBA8888, 2, 2, true, {16}},
        {"Pvr3SkipsMetadata", device(false),
         [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 2, 1, 2, 12, 12); }, ImageFileType::PVR,
         ImagePixelFormat::RGBA8888, 2, 1, false, {8, 4}},
        {"Pvr3LevelCountCutToSixteen", device(false),
         [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 1, 1, 20, 0, 80); }, ImageFileType::PVR,
         ImagePixelFormat::RGBA8888, 1, 1, false, std::vector<int32_t>(16, 4)},
        {"Pkm20RgbIsEtc2Rgb", device(false), [] { return ContainerFixtures::pkm("20", 1, 4, 4, 8); },
         ImageFileType::ETC2, ImagePixelFormat::ETC2_RGB, 4, 4, false, {}},
        {"Pkm20Format3IsEtc2Rgba", device(false), [] { return ContainerFixtures::pkm("20", 3, 6, 5, 64); },
         ImageFileType::ETC2, ImagePixelFormat::ETC2_RGBA, 6, 5, false, {}},
        {"DdsDxt1MipChain", s3tcDevice(), [] { return ContainerFixtures::dds("DXT1", 8, 8, 4, 56); },
         ImageFileType::S3TC, ImagePixelFormat::DXT1, 8, 8, false, {32, 8, 8, 8}},
        {"DdsDxt3SingleLevel", s3tcDevice(), [] { return ContainerFixtures::dds("DXT3", 4, 4, 0, 16); },
         ImageFileType::S3TC, ImagePixelFormat::DXT3, 4, 4, false, {16}},
        {"DdsDxt5MipChain", s3tcDevice(), [] { return ContainerFixtures::dds("DXT5", 8, 4, 3, 64); },
         ImageFileType::S3TC, ImagePixelFormat::DXT5, 8, 4, false, {32, 16, 16}},
    };
}

class CompressedContainerTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(CompressedContainerTest, ReadsFormatSizeAndLevels) {
    const ContainerCase& c = GetParam();
    Configuration::setCapabilitiesForTesting(c.capabilities);
    Bytes file = c.make();
    Image image;
    // Fatal on failure, since the checks below read levels and pixels that a failed load does not
    // have.
    ASSERT_TRUE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image.getFileType(), c.fileType);
    EXPECT_EQ(image.getRenderFormat(), c.format);
    EXPECT_EQ(image.getWidth(), c.width);
    EXPECT_EQ(image.getHeight(), c.height);
    EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiplied);
    // Stops on a wrong count, because the loop indexes getMipmaps() by the expected number of
    // levels.
    ASSERT_EQ(image.getNumberOfMipmaps(), static_cast<int>(c.levelLengths.size()));
    // Levels must lie back to back: for lengths 64, 16 and 4 the offsets are 0, 64 and 80.
    int32_t offset = 0;
    for (size_t level = 0; level < c.levelLengths.size(); ++level) {
        const MipmapInfo& info = image.getMipmaps()[level];
        EXPECT_EQ(info.len, c.levelLengths[level]) << "level " << level;
        EXPECT_EQ(info.offset, offset) << "level " << level;
        EXPECT_EQ(info.address, image.getData() + offset) << "level " << level;
        offset += info.len;
    }
    // The payload starts right after the header (and any metadata).
    EXPECT_EQ(image.getData()[0], 0);
    // The payload counts up from 0 while metadata is filled with 0xEE, so data that began inside
    // the metadata would show up here.
    EXPECT_EQ(image.getData()[1], 1);
}

// The case name becomes part of the test's name, so it has to be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Containers, CompressedContainerTest, ::testing::ValuesIn(acceptedCases()),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) { return info.param.name; });

// One file that must be refused. The file type is still compared, since a container can be
// recognised even when its content is not accepted.
struct RefusedCase {
    const char* name;
    Configuration::Capabilities capabilities;
    std::function<Bytes()> make;
    ImageFileType fileType;
};

// GoogleTest prints a parameter through its operator<<; without one, a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }
std::ostream& operator<<(std::ostream& out, const ContainerCase& c) { return out << c.name; }

// The payloads are long enough for the declared sizes, so a refusal has to come from the format,
// the device or the shape. The 3 x 4 RGBA8888 file, for example, has all its 48 bytes and differs
// from a loadable one by its width of 3 on a device without NPOT support.
std::vector<RefusedCase> refusedCases() {
    return {
        {"Pvr2Rgb555Type", device(true), [] { return ContainerFixtures::pvr2(20, 4, 4, 32, 32); }, ImageFileType::PVR},
        // Relabelling PVRTC blocks as RGBA8888 would make the upload read far past them.
        {"Pvr2PvrtcWithoutDeviceSupport", device(false),
         [] { return ContainerFixtures::pvr2(kPvr2Pvrtc4Rgba, 8, 8, 96, 96); }, ImageFileType::PVR},
        {"Pvr3PvrtcWithoutDeviceSupport", device(false),
         [] { return ContainerFixtures::pvr3(kPvr3Pvrtc4Rgb, 0, 8, 8, 1, 0, 32); }, ImageFileType::PVR},
        {"Pvr3Etc1NeverSampled", device(true), [] { return ContainerFixtures::pvr3(kPvr3Etc1, 0, 4, 4, 1, 0, 8); },
         ImageFileType::PVR},
        {"Pvr2BgraWithoutDeviceSupport", device(false),
         [] { return ContainerFixtures::pvr2(kPvr2Bgra8888, 2, 2, 16, 16); }, ImageFileType::PVR},
        {"Pvr3BgraWithoutDeviceSupport", device(false),
         [] { return ContainerFixtures::pvr3(kPvr3Bgra8888, 0, 2, 2, 1, 0, 16); }, ImageFileType::PVR},
        {"Pvr2NonPowerOfTwoWithoutNpot", device(false, false, false),
         [] { return ContainerFixtures::pvr2(kPvr2Rgba8888, 3, 4, 48, 48); }, ImageFileType::PVR},
        {"Pkm10IsRecognisedButNotDecoded", device(false), [] { return ContainerFixtures::pkm("10", 0, 4, 4, 8); },
         ImageFileType::ETC},
        {"Pkm20Format2IsNotEtc2", device(false), [] { return ContainerFixtures::pkm("20", 2, 4, 4, 8); },
         ImageFileType::UNKNOWN},
        // Any other compression would reach texture creation without a GL format.
        {"DdsTwoChannelCompression", s3tcDevice(), [] { return ContainerFixtures::dds("ATI2", 4, 4, 1, 16); },
         ImageFileType::S3TC},
        {"DdsWithoutDeviceSupport", device(true), [] { return ContainerFixtures::dds("DXT5", 4, 4, 1, 16); },
         ImageFileType::S3TC},
    };
}

class RefusedContainerTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedContainerTest, FailsAndLeavesTheImageEmpty) {
    const RefusedCase& c = GetParam();
    Configuration::setCapabilitiesForTesting(c.capabilities);
    Bytes file = c.make();
    Image image;
    EXPECT_FALSE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image.getFileType(), c.fileType);
    // No pointer and no levels may remain from a partly read file, or a caller could go on to use
    // them.
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getNumberOfMipmaps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Containers, RefusedContainerTest, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kite
