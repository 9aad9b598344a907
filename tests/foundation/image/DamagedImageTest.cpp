#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <vector>

#include "ContainerFixtures.h"
#include "FixtureImages.h"
#include "foundation/Configuration.h"
#include "foundation/image/Image.h"

namespace kite {
namespace {

using test::Bytes;
using test::ContainerFixtures;
using test::FixtureImages;

constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ULL;

Bytes truncated(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

Bytes smallPng() { return FixtureImages::png(4, 4, 4, Bytes(64, 90)); }
Bytes smallJpeg() { return FixtureImages::jpeg(8, 8, 3, Bytes(192, 120)); }

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC, so only the size is wrong.
Bytes pngDeclaring(uint32_t width, uint32_t height) {
    Bytes bytes = smallPng();
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return bytes;
}

// Rewrites the frame size in the JPEG's start-of-frame marker.
Bytes jpegDeclaring(uint16_t width, uint16_t height) {
    Bytes bytes = smallJpeg();
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC1)) {
            FixtureImages::putBE16(bytes, i + 5, height);
            FixtureImages::putBE16(bytes, i + 7, width);
            break;
        }
    }
    return bytes;
}

Bytes tga(int type, int width, int height, int bits, const Bytes& body) {
    Bytes bytes = FixtureImages::tgaHeader(type, width, height, bits, false);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes ktzDeclaring(uint32_t length) {
    Bytes bytes = FixtureImages::ktz(smallPng());
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    return bytes;
}

struct DamagedCase {
    const char* name;
    std::function<Bytes()> make;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

std::vector<DamagedCase> damagedCases() {
    return {
        {"TruncatedPng", [] { return truncated(smallPng(), smallPng().size() / 2); }},
        {"PngSignatureOnly", [] { return truncated(smallPng(), 9); }},
        {"PngDeclaringHugeSize", [] { return pngDeclaring(1000000, 1000000); }},
        {"PngDeclaringZeroWidth", [] { return pngDeclaring(0, 4); }},
        {"JpegHeaderOnly", [] { return truncated(smallJpeg(), 24); }},
        {"JpegDeclaringHugeSize", [] { return jpegDeclaring(65000, 65000); }},
        {"TruncatedWebp", [] {
             Bytes webp = FixtureImages::webpLossless(4, 4, Bytes(64, 7));
             return truncated(webp, webp.size() - 6);
         }},
        {"WebpHeaderOnly", [] { return truncated(FixtureImages::webpLossless(4, 4, Bytes(64, 7)), 14); }},
        {"TruncatedTiff", [] {
             Bytes tiff = FixtureImages::tiff(4, 4, Bytes(64, 200));
             return truncated(tiff, 40);
         }},
        {"TiffHeaderOnly", [] { return truncated(FixtureImages::tiff(4, 4, Bytes(64, 200)), 8); }},
        {"TgaRawDataTooShort", [] { return tga(2, 4, 4, 32, Bytes(60, 1)); }},
        {"TgaHugeRawImage", [] { return tga(2, 65535, 65535, 32, Bytes(64, 1)); }},
        {"TgaRunPastTheImageEnd", [] { return tga(10, 2, 2, 24, {0xFF, 1, 2, 3}); }},
        {"TgaRawPacketPastTheImageEnd", [] { return tga(10, 2, 2, 24, Bytes{0x84, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}); }},
        {"TgaRunLengthStreamEndsEarly", [] { return tga(10, 4, 4, 24, {0x81, 1, 2, 3, 0x81, 1, 2, 3}); }},
        {"TgaRawPacketCutShort", [] { return tga(10, 2, 2, 24, {0x03, 1, 2, 3, 4, 5, 6, 7, 8}); }},
        {"TgaHugeRunLengthImageFromTinyStream", [] { return tga(10, 65535, 65535, 32, {0xFF, 1, 2, 3, 4}); }},
        {"TgaImageIdPastTheEnd", [] {
             Bytes bytes = tga(2, 1, 1, 24, {1, 2, 3});
             bytes[0] = 200;
             return bytes;
         }},
        {"TgaColourMapped", [] { return tga(1, 1, 1, 8, {0}); }},
        {"TgaBadBitsPerPixel", [] { return tga(2, 1, 1, 12, {0, 0}); }},
        {"Pvr2DeclaresMoreDataThanPresent", [] { return ContainerFixtures::pvr2(18, 4, 4, 84, 40); }},
        {"Pvr2ZeroWidth", [] { return ContainerFixtures::pvr2(18, 0, 4, 16, 16); }},
        {"Pvr2HugeSize", [] { return ContainerFixtures::pvr2(18, 0x7FFFFFFF, 0x7FFFFFFF, 64, 64); }},
        {"Pvr2LevelPastDeclaredData", [] { return ContainerFixtures::pvr2(18, 4, 4, 70, 84); }},
        {"Pvr3MetadataLongerThanFile", [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 2, 2, 1, 0xFFFFFFF0u, 16); }},
        {"Pvr3LevelsPastTheData", [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 4, 4, 3, 0, 70); }},
        {"Pvr3WithoutData", [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 4, 4, 1, 0, 0); }},
        {"Pvr3HugeSize", [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0, 64); }},
        {"PkmBlocksMissing", [] { return ContainerFixtures::pkm("20", 1, 8, 8, 16); }},
        {"PkmZeroSize", [] { return ContainerFixtures::pkm("20", 1, 0, 0, 16); }},
        {"DdsTruncatedHeader", [] { return truncated(ContainerFixtures::dds("DXT1", 4, 4, 1, 8), 100); }},
        {"DdsLevelsPastTheData", [] { return ContainerFixtures::dds("DXT1", 8, 8, 4, 40); }},
        {"DdsHugeSize", [] { return ContainerFixtures::dds("DXT5", 0xFFFFFFFF, 0xFFFFFFFF, 16, 16); }},
        {"DdsWithoutData", [] { return ContainerFixtures::dds("DXT1", 4, 4, 1, 0); }},
        {"TruncatedGzip", [] {
             Bytes gzip = FixtureImages::gzip(smallPng());
             return truncated(gzip, gzip.size() / 2);
         }},
        {"KtzDeclaringMoreThanItHolds", [] { return ktzDeclaring(1u << 20); }},
        {"KtzUnknownVersion", [] {
             Bytes bytes = FixtureImages::ktz(smallPng());
             bytes[7] = 3;
             return bytes;
         }},
        {"RandomBytes", [] { return Bytes{0x13, 0x37, 0x00, 0x42, 0x99, 0x01}; }},
    };
}

class DamagedImageTest : public ::testing::TestWithParam<DamagedCase> {
protected:
    void SetUp() override {
        Configuration::Capabilities capabilities;
        capabilities.supportsNPOT = true;
        capabilities.supportsPVRTC = true;
        capabilities.supportsS3TC = true;
        Configuration::setCapabilitiesForTesting(capabilities);
    }
};

TEST_P(DamagedImageTest, FailsCleanly) {
    // Exactly the file's bytes on the heap, so a read past them is caught.
    Bytes file = GetParam().make();
    std::vector<unsigned char>* exact = new std::vector<unsigned char>(file);
    exact->shrink_to_fit();
    Image image;
    EXPECT_FALSE(image.initWithImageData(exact->data(), static_cast<int64_t>(exact->size())));
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDataLen(), 0);
    EXPECT_EQ(image.getRenderFormat(), ImagePixelFormat::NONE);
    delete exact;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedImageTest, ::testing::ValuesIn(damagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST(DamagedImageInputTest, NullAndEmptyInputFail) {
    Image image;
    unsigned char byte = 0;
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(&byte, 0));
    EXPECT_FALSE(image.initWithImageData(&byte, -1));
}

}  // namespace
}  // namespace kite
