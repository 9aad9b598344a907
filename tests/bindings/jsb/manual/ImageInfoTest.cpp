// What the decoding worker hands to the main thread for a texture: layouts GL takes
// stay in the image's buffer, the others become RGBA8888 copies.
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestImages.h"
#include "foundation/image/Image.h"
#include "bindings/jsb/manual/ImageInfo.h"

namespace kite {
namespace testing {
namespace {

// The image is held here and not in describe because an info with freeData false points into the
// image's own buffer. The info is local to the test body, so it is gone before TearDown gives the
// image back.
class ImageInfoTest : public ::testing::Test {
protected:
    // The null check covers a test that ended before describe made an image. An image that failed
    // to decode is still held and still released here.
    void TearDown() override {
        if (image != nullptr) image->release();
    }

    // Takes the file by value because initWithImageData wants a mutable pointer. Call it once per
    // test, since image keeps one pointer and TearDown releases just that one. A null result means
    // the file did not decode or fromImage gave nothing, so tests assert on it before reading
    // fields.
    std::unique_ptr<ImageInfo> describe(std::string file) {
        image = new Image();
        if (!image->initWithImageData(reinterpret_cast<unsigned char*>(&file[0]), int64_t(file.size()))) return nullptr;
        return ImageInfo::fromImage(*image);
    }

    Image* image = nullptr;
};

TEST_F(ImageInfoTest, RgbaPixelsStayInTheImagesBuffer) {
    auto info = describe(TestImages::png(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->data, image->getData());
    EXPECT_FALSE(info->freeData);
    EXPECT_EQ(info->length, 8u);
    EXPECT_EQ(info->glFormat, unsigned(GL_RGBA));
    EXPECT_EQ(info->glType, unsigned(GL_UNSIGNED_BYTE));
    EXPECT_EQ(info->bpp, 32);
}

TEST_F(ImageInfoTest, SixteenBitRgbaGoesToGlAsItIs) {
    auto info = describe(TestImages::pvr3(0x0404040461626772ULL, 2, 1, {0x21, 0x43, 0x65, 0x87}));
    ASSERT_NE(info, nullptr);
    // Two pixels of two bytes each give the length of 4 below, so nothing was widened to the 8
    // bytes that RGBA8888 would need.
    EXPECT_FALSE(info->freeData);
    EXPECT_EQ(info->glType, unsigned(GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_EQ(info->length, 4u);
}

TEST_F(ImageInfoTest, JpegPixelsBecomeOpaqueRgba) {
    // JPEG is lossy, so the picture is one flat value and the colour check allows a difference of
    // 3.
    const std::vector<uint8_t> rgb(8 * 8 * 3, 120);
    auto info = describe(TestImages::jpeg(8, 8, rgb));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->freeData);
    ASSERT_EQ(info->length, 8u * 8u * 4u);
    for (uint32_t i = 0; i < info->length; ++i) {
        // Bytes 3, 7, 11 and so on are alpha. JPEG stores none, so the conversion has to fill in
        // exactly 255.
        if (i % 4 == 3) {
            EXPECT_EQ(info->data[i], 255) << i;
        } else {
            EXPECT_NEAR(info->data[i], 120, 3) << i;
        }
    }
}

struct ConvertedCase {
    const char* name;
    std::string file;
    std::vector<uint8_t> rgba;
};

class ConvertedLayoutTest : public ImageInfoTest, public ::testing::WithParamInterface<ConvertedCase> {};

TEST_P(ConvertedLayoutTest, BecomesAnOwnedRgba8888Copy) {
    auto info = describe(GetParam().file);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->freeData);
    // A different address shows that the pixels were copied, which is what freeData being true
    // promises.
    EXPECT_NE(info->data, image->getData());
    EXPECT_EQ(info->glFormat, unsigned(GL_RGBA));
    EXPECT_EQ(info->glInternalFormat, unsigned(GL_RGBA));
    EXPECT_EQ(info->glType, unsigned(GL_UNSIGNED_BYTE));
    EXPECT_EQ(info->bpp, 32);
    EXPECT_TRUE(info->hasAlpha);
    ASSERT_EQ(info->length, GetParam().rgba.size());
    EXPECT_EQ(std::vector<uint8_t>(info->data, info->data + info->length), GetParam().rgba);
}

// A single grey or alpha value is repeated over red, green and blue with alpha 255, so alpha 90
// becomes 90, 90, 90, 255. Grey with alpha keeps its second byte as alpha. In the last case the
// bytes 0xEF, 0x7B form the word 0x7BEF with channels 15, 31 and 15; 15 of 31 scales to 123 and 31
// of 63 to 125.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ConvertedLayoutTest,
    ::testing::Values(
        ConvertedCase{"Rgb", TestImages::png(1, 2, 3, {9, 8, 7, 6, 5, 4}), {9, 8, 7, 255, 6, 5, 4, 255}},
        ConvertedCase{"Grey", TestImages::pvr3(0x000000080000006CULL, 2, 1, {0, 77}), {0, 0, 0, 255, 77, 77, 77, 255}},
        ConvertedCase{"Alpha", TestImages::pvr3(0x0000000800000061ULL, 1, 1, {90}), {90, 90, 90, 255}},
        ConvertedCase{"GreyAlpha", TestImages::pvr3(0x000008080000616CULL, 1, 1, {5, 6}), {5, 5, 5, 6}},
        // Blue, and a mid grey whose 5-6-5 channels spread back over 8 bits.
        ConvertedCase{"Rgb565", TestImages::pvr3(0x0005060500626772ULL, 2, 1, {0x1F, 0x00, 0xEF, 0x7B}),
                      {0, 0, 255, 255, 123, 125, 123, 255}}),
    [](const ::testing::TestParamInfo<ConvertedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing
}  // namespace kite
