/*
 * Feeds Image files that are cut short, contradict themselves or declare too large a size, and
 * expects each to be refused without leaving pixel data behind. Helpers build a valid small file
 * and then patch the few header bytes in question, so that the rest of the file stays plausible.
 * One table holds damaged files; a second holds files that break a decode budget or a texture side
 * lowered for the test, and there the log must also name the declared size. Capabilities and
 * limits are shared state: the fixtures set them before each test, and the one that lowers the
 * limits puts them back for the tests that rely on the defaults.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "ContainerFixtures.h"
#include "FixtureImages.h"
#include "foundation/Configuration.h"
#include "foundation/image/Image.h"
#include "foundation/image/ImageLimits.h"

namespace kite {
namespace {

using test::Bytes;
using test::ContainerFixtures;
using test::FixtureImages;

constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ULL;

// `keep` must not exceed the current size, as resize would then pad with zeros instead of cutting.
Bytes truncated(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// The pixel count has to match the size: 4 x 4 x 4 channels is 64 bytes here, and 8 x 8 x 3 is 192
// for the JPEG.
Bytes smallPng() { return FixtureImages::png(4, 4, 4, Bytes(64, 90)); }
Bytes smallJpeg() { return FixtureImages::jpeg(8, 8, 3, Bytes(192, 120)); }

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC, so only the size is wrong.
Bytes pngDeclaring(uint32_t width, uint32_t height) {
    // IHDR comes straight after the 8-byte signature: chunk length at 8, type at 12, width at 16,
    // height at 20 and checksum at 29.
    Bytes bytes = smallPng();
    for (int i = 0; i < 4; ++i) {
        // Both fields are big-endian: a width of 1000 is written as 0, 0, 3, 0xE8.
        bytes[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    // The checksum covers the 4 type bytes and the 13 data bytes, 17 in all. Left stale, it would
    // get the file refused for its checksum, and the size would go untested.
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return bytes;
}

// Rewrites the frame size in the JPEG's start-of-frame marker.
Bytes jpegDeclaring(uint16_t width, uint16_t height) {
    Bytes bytes = smallJpeg();
    // The search starts after the two-byte start-of-image marker. From a frame marker at i, the
    // height is at i + 5 and the width at i + 7, so the bound keeps the last byte written, i + 8,
    // inside the file.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC1)) {
            FixtureImages::putBE16(bytes, i + 5, height);
            FixtureImages::putBE16(bytes, i + 7, width);
            break;
        }
    }
    return bytes;
}

// The size of the body is not checked against the header, which lets a case supply too few pixels
// or a run that is too long. Type 2 is raw true colour and type 10 its run-length form.
Bytes tga(int type, int width, int height, int bits, const Bytes& body) {
    Bytes bytes = FixtureImages::tgaHeader(type, width, height, bits, false);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes ktzDeclaring(uint32_t length) {
    Bytes bytes = FixtureImages::ktz(smallPng());
    // Overwrites the big-endian unpacked length at offset 12 and leaves the compressed stream
    // alone, so the two disagree.
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    return bytes;
}

struct DamagedCase {
    const char* name;
    std::function<Bytes()> make;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }

// In run-length TGA data a packet byte with its top bit set repeats one pixel, and the low seven
// bits plus one give the count. So 0xFF asks for 128 pixels where a 2 x 2 image has 4, two packets
// of 0x81 fill 4 of 16 pixels, and 0x03 promises four literal pixels, 12 bytes, of which 8 are
// there.
std::vector<DamagedCase> damagedCases() {
    // Several sizes sit just past a boundary. A 4 x 4 PVR v2 file declaring 70 bytes has room for
    // its 64-byte level, but the next one would end at 80, although the file itself holds 84. The
    // 8 x 8 DXT1 chain needs 32 + 8 + 8 + 8 = 56 bytes and gets 40; the 8 x 8 PKM needs 32 and
    // gets 16.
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
        // Support is switched on for the formats used in the table, so that a refusal is due to
        // the damage and not to the device.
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
    // A vector may keep spare capacity, where a read past the end would go unnoticed; this asks
    // for it to be given up.
    exact->shrink_to_fit();
    Image image;
    // These checks are EXPECT and not ASSERT, so a failing one still reaches the delete below.
    EXPECT_FALSE(image.initWithImageData(exact->data(), static_cast<int64_t>(exact->size())));
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDataLen(), 0);
    EXPECT_EQ(image.getRenderFormat(), ImagePixelFormat::NONE);
    delete exact;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedImageTest, ::testing::ValuesIn(damagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Rewrites the canvas size in the lossless bitstream's header, keeping its other bits.
Bytes webpDeclaring(uint32_t width, uint32_t height) {
    Bytes bytes = FixtureImages::webpLossless(4, 4, Bytes(64, 7));
    // Adds up as 4 + 4 + 4 + 4 + 4 + 1 = 21, which holds as long as the VP8L chunk comes directly
    // after "WEBP".
    constexpr size_t kSizeBits = 21;  // after "RIFF", size, "WEBP", "VP8L", chunk size, 0x2F
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t{bytes[kSizeBits + i]} << (8 * i);
    // Width and height are stored minus one in 14 bits each, so 1000 becomes 999 and 16384 is the
    // largest side. The mask keeps the top four bits, the alpha hint and the version.
    bits = (bits & 0xF0000000u) | ((width - 1) & 0x3FFF) | (((height - 1) & 0x3FFF) << 14);
    FixtureImages::putLE32(bytes, kSizeBits, bits);
    return bytes;
}

// Rewrites the ImageWidth and ImageLength fields of the first directory.
Bytes tiffDeclaring(uint32_t width, uint32_t height) {
    Bytes bytes = FixtureImages::tiff(4, 4, Bytes(64, 200));
    // Reads little-endian values, so the TIFF must have been written in that byte order.
    auto le16 = [&bytes](size_t at) { return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8; };
    // The header's 32-bit offset at byte 4 leads to the directory: a 16-bit entry count, then
    // entries of 12 bytes with the tag at 0, the type at 2 and the value at 8.
    const size_t directory = le16(4) | le16(6) << 16;
    for (size_t entry = directory + 2; entry + 12 <= bytes.size() && entry < directory + 2 + 12 * le16(directory);
         entry += 12) {
        const uint32_t tag = le16(entry);
        if (tag != 256 && tag != 257) continue;
        const uint32_t value = tag == 256 ? width : height;
        // Type 3 is a 16-bit value, so just two bytes are replaced; otherwise the field takes all
        // four.
        if (le16(entry + 2) == 3) {
            FixtureImages::putLE16(bytes, entry + 8, value);
        } else {
            FixtureImages::putLE32(bytes, entry + 8, value);
        }
    }
    return bytes;
}

// A run-length TGA whose stream of 128-pixel runs just covers the declared size: the
// reader's own bound, a stream of at least a 128th of the image, lets it through.
Bytes tgaOfRuns(int width, int height) {
    Bytes runs;
    // Each packet is five bytes, the count and one 32-bit pixel. 1000 x 1000 takes 7813 packets,
    // about 39 KB, the last one reaching past the image; 2048 x 1 takes exactly 16. The 64-bit
    // product keeps large sizes from overflowing int.
    for (int64_t covered = 0; covered < int64_t{width} * height; covered += 128) runs.insert(runs.end(), {0xFF, 1, 2, 3, 4});
    return tga(10, width, height, 32, runs);
}

struct BoundCase {
    const char* name;
    std::function<Bytes()> make;
    const char* declaredSize;  // as the log line names it
};

std::ostream& operator<<(std::ostream& out, const BoundCase& c) { return out << c.name; }

// A few bytes each, declaring more than the bounds of the fixture: 1 MiB decoded, 1024
// pixels a side.
std::vector<BoundCase> boundCases() {
    // Each case breaks one bound. 1000 x 1000 stays under the side of 1024 but needs 4,000,000
    // bytes as RGBA, while 2048 x 1 needs only 8192 bytes and is too wide. The PVR, PKM and DDS
    // payloads are complete, for instance 512 blocks of 8 bytes for 2048 x 4, so missing data
    // cannot be the reason for a refusal.
    return {
        {"PngPastTheBudget", [] { return pngDeclaring(1000, 1000); }, "1000x1000"},
        {"PngPastTheTextureSize", [] { return pngDeclaring(2048, 1); }, "2048x1"},
        {"JpegPastTheBudget", [] { return jpegDeclaring(1000, 1000); }, "1000x1000"},
        {"JpegPastTheTextureSize", [] { return jpegDeclaring(8, 2048); }, "8x2048"},
        {"WebpPastTheBudget", [] { return webpDeclaring(1000, 1000); }, "1000x1000"},
        {"WebpPastTheTextureSize", [] { return webpDeclaring(4096, 4); }, "4096x4"},
        {"TiffPastTheBudget", [] { return tiffDeclaring(1000, 1000); }, "1000x1000"},
        {"TiffPastTheTextureSize", [] { return tiffDeclaring(1, 2048); }, "1x2048"},
        {"TgaPastTheBudget", [] { return tgaOfRuns(1000, 1000); }, "1000x1000"},
        {"TgaPastTheTextureSize", [] { return tgaOfRuns(2048, 1); }, "2048x1"},
        {"Pvr2PastTheTextureSize", [] { return ContainerFixtures::pvr2(18, 2048, 1, 8192, 8192); }, "2048x1"},
        {"Pvr3PastTheTextureSize", [] { return ContainerFixtures::pvr3(kPvr3Rgba8888, 0, 1, 2048, 1, 0, 8192); },
         "1x2048"},
        {"PkmPastTheTextureSize", [] { return ContainerFixtures::pkm("20", 1, 2048, 4, 4096); }, "2048x4"},
        {"DdsPastTheTextureSize", [] { return ContainerFixtures::dds("DXT1", 2048, 4, 0, 4096); }, "2048x4"},
    };
}

class DeclaredSizeTest : public ::testing::TestWithParam<BoundCase> {
protected:
    static constexpr uint64_t kBudget = 1024 * 1024;
    static constexpr int32_t kSide = 1024;

    // Runs before each test that uses this fixture, including the one for images at the bounds, so
    // both kinds see the same limits.
    void SetUp() override {
        Configuration::Capabilities capabilities;
        capabilities.supportsNPOT = true;
        capabilities.supportsS3TC = true;
        Configuration::setCapabilitiesForTesting(capabilities);
        ImageLimits::setMaxDecodedBytes(kBudget);
        ImageLimits::setMaxTextureSide(kSide);
    }
    // The limits outlive the test, and the test of the default budget would otherwise run with 1
    // MiB.
    void TearDown() override {
        ImageLimits::setMaxDecodedBytes(ImageLimits::kDefaultMaxDecodedBytes);
        ImageLimits::setMaxTextureSide(0);
        Configuration::setCapabilitiesForTesting(Configuration::Capabilities{});
    }

    // Whether the bytes decode, and what the decode logged.
    static bool decode(Bytes file, std::string& log) {
        Image image;
        ::testing::internal::CaptureStdout();
        const bool decoded = image.initWithImageData(file.data(), static_cast<int64_t>(file.size()));
        // Ends the capture begun above. GoogleTest allows one stdout capture at a time, so the two
        // calls must stay paired, with no return between them.
        log = ::testing::internal::GetCapturedStdout();
        return decoded;
    }
};

TEST_P(DeclaredSizeTest, IsRefusedWithALineNamingTheSize) {
    std::string log;
    EXPECT_FALSE(decode(GetParam().make(), log));
    // A refusal alone is not enough: the size in the log shows that the declared dimensions were
    // read and reported.
    EXPECT_NE(log.find(GetParam().declaredSize), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Files, DeclaredSizeTest, ::testing::ValuesIn(boundCases()),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

// At the bounds an image decodes: 512 x 512 RGBA is exactly the budget, 1024 the side.
TEST_F(DeclaredSizeTest, ImagesAtTheBoundsDecode) {
    std::string log;
    // 512 x 512 x 4 is 1,048,576 bytes, equal to kBudget, so a limit that also refused equality
    // would fail here. The two images below do the same for the side, each 1024 wide and far below
    // the budget.
    EXPECT_TRUE(decode(FixtureImages::png(512, 512, 4, Bytes(512 * 512 * 4, 9)), log)) << log;
    EXPECT_TRUE(decode(FixtureImages::png(1024, 1, 4, Bytes(1024 * 4, 9)), log)) << log;
    EXPECT_TRUE(decode(ContainerFixtures::dds("DXT1", 1024, 4, 0, 2048), log)) << log;
}

// A 197-byte JPEG of a game's folder declared 14,893 x 11,173 pixels, half a gigabyte
// decoded: the default budget refuses it before any scan is read.
TEST(DefaultImageLimitsTest, RefuseTheForgedJpeg) {
    // Uses no fixture and sets no limits, so it depends on the defaults being in force. At three
    // bytes a pixel the declared size comes to about 499 million bytes.
    Bytes file = jpegDeclaring(14893, 11173);
    Image image;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("14893x11173"), std::string::npos) << log;
}

TEST(DamagedImageInputTest, NullAndEmptyInputFail) {
    Image image;
    unsigned char byte = 0;
    // Each call has one thing wrong: a null pointer with a positive length, then a valid pointer
    // with a length of zero and with a negative one.
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(&byte, 0));
    EXPECT_FALSE(image.initWithImageData(&byte, -1));
}

}  // namespace
}  // namespace kite
