/*
 * Feeds scrambled Basis files to Image::initWithImageData and checks the pixel format, size and
 * bytes that come out for a given set of device capabilities. The transcoder hook, the
 * capabilities and the image limits are set through static calls and outlive a single test, so the
 * fixture class installs the hook before each test and clears it with the capabilities afterwards.
 * One test runs once per DeviceCase; the others share the fixture class but choose their own files
 * and must not call GetParam().
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Configuration.h"
#include "foundation/image/BasisReader.h"
#include "foundation/image/Image.h"
#include "foundation/image/ImageLimits.h"
#include "tests/transcoder/BasisFixture.h"
#include "transcoder/ImageTranscoder.h"

namespace kite::basis {
namespace {

using testing::BasisFixture;

// The null check matters because applying a null member pointer is undefined; with null the
// default capabilities come back unchanged.
Configuration::Capabilities supporting(bool Configuration::Capabilities::*flag) {
    Configuration::Capabilities capabilities;
    if (flag != nullptr) capabilities.*flag = true;
    return capabilities;
}

struct DeviceCase {
    const char* fixture;
    bool Configuration::Capabilities::*capability;  // null: no compressed format
    ImagePixelFormat format;
    // Size the Image reports. For block formats the sides are rounded up to multiples of 4, so 30
    // x 22 becomes 32 x 24.
    int width, height;
    // Bytes of pixel data: 32 x 24 is 8 x 6 = 48 blocks of 16 bytes, 768 in all, while plain 30 x
    // 22 RGBA takes 2,640.
    int64_t length;
};

// googletest finds this by argument-dependent lookup when it names a failing case, so it has to
// stay in the namespace of DeviceCase.
std::ostream& operator<<(std::ostream& out, const DeviceCase& c) {
    return out << c.fixture << " as format " << static_cast<int>(c.format);
}

class ImageTranscoderTest : public ::testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override { ImageTranscoder::install(); }
    // Undoes only the hook and the capabilities; a test that changes the image limits has to
    // restore them itself.
    void TearDown() override {
        BasisReader::setTranscoder(nullptr);
        Configuration::setCapabilitiesForTesting(Configuration::Capabilities{});
    }
};

// The first format the device samples wins; block formats cover whole blocks, plain
// pixels keep the picture's size (the odd fixture is 30 x 22).
TEST_P(ImageTranscoderTest, DecodesIntoTheFormatTheDeviceSamples) {
    const DeviceCase& c = GetParam();
    Configuration::setCapabilitiesForTesting(supporting(c.capability));
    BasisFixture fixture = BasisFixture::load(c.fixture);
    Image image;
    ASSERT_TRUE(image.initWithImageData(fixture.scrambled.data(), static_cast<int64_t>(fixture.scrambled.size())));
    EXPECT_EQ(image.getFileType(), ImageFileType::BASIS);
    EXPECT_EQ(image.getRenderFormat(), c.format);
    EXPECT_EQ(image.getWidth(), c.width);
    EXPECT_EQ(image.getHeight(), c.height);
    EXPECT_EQ(image.getDataLen(), c.length);
    // Expected for every case, including the fixtures named after their mips.
    EXPECT_EQ(image.getNumberOfMipmaps(), 0);
}

using Caps = Configuration::Capabilities;
INSTANTIATE_TEST_SUITE_P(
    Targets, ImageTranscoderTest,
    ::testing::Values(DeviceCase{"etc1s_odd_mips", &Caps::supportsASTC, ImagePixelFormat::ASTC_4x4, 32, 24, 48 * 16},
                      DeviceCase{"etc1s_odd_mips", &Caps::supportsBPTC, ImagePixelFormat::BC7, 32, 24, 48 * 16},
                      DeviceCase{"etc1s_odd_mips", &Caps::supportsETC2, ImagePixelFormat::ETC2_RGBA, 32, 24, 48 * 16},
                      DeviceCase{"etc1s_odd_mips", nullptr, ImagePixelFormat::RGBA8888, 30, 22, 30 * 22 * 4},
                      DeviceCase{"etc1s_opaque", nullptr, ImagePixelFormat::RGB565, 32, 32, 32 * 32 * 2},
                      DeviceCase{"uastc_modes", &Caps::supportsASTC, ImagePixelFormat::ASTC_4x4, 64, 64, 256 * 16},
                      DeviceCase{"uastc_alpha_mips", &Caps::supportsETC2, ImagePixelFormat::ETC2_RGBA, 32, 32, 64 * 16},
                      DeviceCase{"uastc_opaque", nullptr, ImagePixelFormat::RGB565, 32, 32, 32 * 32 * 2}));

// No capability is set, so this takes the plain-pixel path. The length is asserted first to keep
// memcmp from reading past the decoded data.
TEST_F(ImageTranscoderTest, RgbaPixelsAreTheReferencePixels) {
    const BasisFixture fixture = BasisFixture::load("etc1s_alpha_mips");
    std::vector<uint8_t> bytes = fixture.scrambled;
    Image image;
    ASSERT_TRUE(image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size())));
    const std::vector<uint8_t> expected = fixture.expectedPixels("RGBA32");
    ASSERT_EQ(image.getDataLen(), 32 * 32 * 4);
    EXPECT_EQ(0, std::memcmp(image.getData(), expected.data(), 32 * 32 * 4));
}

// Decoding leaves the caller's bytes alone, so the same buffer decodes again (a
// restore in place would have scrambled it a second time).
TEST_F(ImageTranscoderTest, TheSameBytesDecodeTwice) {
    std::vector<uint8_t> bytes = BasisFixture::load("etc1s_opaque").scrambled;
    const std::vector<uint8_t> original = bytes;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Image image;
        EXPECT_TRUE(image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()))) << "attempt " << attempt;
        EXPECT_EQ(bytes, original);
    }
}

// The size the file declares is judged before anything is transcoded: past the GL
// maximum texture size, or past the decoded-bytes budget (32 x 32 RGB565 is 2,048 bytes).
TEST_F(ImageTranscoderTest, AFileDeclaringMoreThanTheBoundsIsRefusedBeforeTranscoding) {
    // Each pair trips one bound: 16 is below the picture's 32, and 2047 is one byte short of 32 x
    // 32 x 2.
    struct Bounds {
        int32_t side;
        uint64_t budget;
    };
    for (const Bounds bounds : {Bounds{16, ImageLimits::kDefaultMaxDecodedBytes}, Bounds{0, 2047}}) {
        ImageLimits::setMaxTextureSide(bounds.side);
        ImageLimits::setMaxDecodedBytes(bounds.budget);
        std::vector<uint8_t> bytes = BasisFixture::load("etc1s_opaque").scrambled;
        Image image;
        ::testing::internal::CaptureStdout();
        // EXPECT rather than ASSERT: an early return here would leave stdout captured and skip the
        // reset of the limits below.
        EXPECT_FALSE(image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()))) << bounds.side;
        const std::string log = ::testing::internal::GetCapturedStdout();
        // Finding the size in the log shows that the size check refused the file, not some other
        // failure.
        EXPECT_NE(log.find("Basis Universal image: image size 32x32"), std::string::npos) << log;
    }
    ImageLimits::setMaxTextureSide(0);
    ImageLimits::setMaxDecodedBytes(ImageLimits::kDefaultMaxDecodedBytes);
}

TEST_F(ImageTranscoderTest, AFileScrambledWithAnotherKeyIsRefused) {
    std::vector<uint8_t> bytes = BasisFixture::load("etc1s_opaque").scrambled;
    // A single flipped bit in the last byte is the whole difference from the bytes that decode in
    // the test above.
    bytes.back() ^= 0x01;
    Image image;
    EXPECT_FALSE(image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size())));
    EXPECT_EQ(image.getData(), nullptr);
}

// PVRTC is not produced, so such devices get the plain pixels they can always sample.
// PVRTC1 needs sides that are powers of two; other pictures fall back to plain pixels
// on such devices.
TEST_F(ImageTranscoderTest, PvrtcOnlyDevicesGetPvrtcWherePossible) {
    Configuration::setCapabilitiesForTesting(supporting(&Caps::supportsPVRTC));
    // PVRTC takes half a byte a texel, so 32 x 32 gives 512 bytes, with PVRTC4A for the picture
    // with alpha and PVRTC4 for the opaque one.
    const struct {
        const char* fixture;
        ImagePixelFormat format;
        int64_t length;
    } cases[] = {
        {"etc1s_alpha_mips", ImagePixelFormat::PVRTC4A, 32 * 32 / 2},
        {"uastc_opaque", ImagePixelFormat::PVRTC4, 32 * 32 / 2},
        {"etc1s_odd_mips", ImagePixelFormat::RGBA8888, 30 * 22 * 4},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = BasisFixture::load(c.fixture).scrambled;
        Image image;
        ASSERT_TRUE(image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()))) << c.fixture;
        EXPECT_EQ(image.getRenderFormat(), c.format) << c.fixture;
        EXPECT_EQ(image.getDataLen(), c.length) << c.fixture;
    }
}

}  // namespace
}  // namespace kite::basis
