/*
 * Decodes small image files built in memory and compares the resulting type, pixel format, size
 * and bytes with known values. Two tables drive the parameterised tests: one row per DecodeCase
 * with its full expected buffer, and a SamePictureCase list in which one picture, stored in
 * several formats, must decode like its PNG. Both tables hold functions that make the file, so a
 * test builds its input only when it runs. The plain tests that follow cover signature detection,
 * loading by path, raw RGBA input and the pixel format table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <string>

#include "FixtureImages.h"
#include "foundation/Configuration.h"
#include "foundation/image/Image.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace {

using test::Bytes;
using test::FixtureImages;

// One row of the decode table. `pixels` must follow the byte layout of `format`, since the test
// compares buffers byte by byte without converting either side.
struct DecodeCase {
    const char* name;
    std::function<Bytes()> make;
    ImageFileType fileType;
    ImagePixelFormat format;
    int width;
    int height;
    bool premultiplied;
    // The whole decoded buffer, each byte within `tolerance`.
    Bytes pixels;
    // Zero demands exact bytes, as the rows for lossless files do. The JPEG rows allow 2 to 4, the
    // lossy WebP row 8, and the associated-alpha TIFF 1 for rounding.
    int tolerance;
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) { return out << c.name; }

// Red, green, blue and white, the white at alpha 128. Premultiplying would turn that last pixel
// into 128, 128, 128, 128, so an exact comparison tells straight from premultiplied output.
const Bytes kRgba2x2 = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
const Bytes kRgb2x2 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Repeats one pixel's bytes, so `pixels` counts pixels and not bytes: solid(64, {200, 100, 50})
// gives the 192 bytes of an 8x8 RGB image. A flat colour keeps the loss of JPEG and WebP small
// enough for tight tolerances.
Bytes solid(int pixels, const Bytes& value) {
    Bytes out;
    for (int i = 0; i < pixels; ++i) out.insert(out.end(), value.begin(), value.end());
    return out;
}

// Puts a header in front of a body that is taken as it is. The caller must supply rows in file
// order, colours as blue, green, red, and packets already encoded for type 10; nothing here checks
// the body against the width and height.
Bytes tga(int type, int bits, bool topRowFirst, const Bytes& body, int width = 2, int height = 2) {
    Bytes bytes = FixtureImages::tgaHeader(type, width, height, bits, topRowFirst);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Stored rows in file order, blue-green-red pixels; "Swapped" is the other row order.
const Bytes kTgaBgrRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Each pixel has its first and third byte exchanged, so the stored 1, 2, 3 becomes 3, 2, 1, while
// the rows stay in file order.
const Bytes kTgaRgbRows = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
// The second stored row comes first, which is what a bottom-origin file must decode to.
const Bytes kTgaRgbRowsSwapped = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};

// Expected buffers are written top row first, whatever order the file uses. The gzip and KTZ rows
// expect type PNG, because the wrapper is removed before the type is recorded.
std::vector<DecodeCase> decodeCases() {
    // Worked values: Adobe CMYK 0, 128, 255, 64 leaves 191 of 255 after black, so red is 191,
    // green 127 * 191 / 255 = 95 and blue 0. The associated-alpha TIFF gives 100 * 255 / 128 =
    // 199, within 1 of 200. In the run-length rows 0x82 has its high bit set for a run and 2 + 1 =
    // 3 pixels, so the run crosses from the first stored row into the second, and 0x00 then
    // announces one raw pixel.
    return {
        {"PalettePngWithTransparency", [] { return FixtureImages::palettePng(1, 1, {10, 20, 30}, {128}, {0}); },
         ImageFileType::PNG, ImagePixelFormat::RGBA8888, 1, 1, false, {10, 20, 30, 128}, 0},
        {"GreyPng", [] { return FixtureImages::png(2, 2, 1, {0, 85, 170, 255}); }, ImageFileType::PNG,
         ImagePixelFormat::I8, 2, 2, false, {0, 85, 170, 255}, 0},
        {"SixteenBitGreyPng", [] { return FixtureImages::png(2, 1, 1, {7, 250}, 16); }, ImageFileType::PNG,
         ImagePixelFormat::I8, 2, 1, false, {7, 250}, 0},
        {"GreyAlphaPng", [] { return FixtureImages::png(2, 1, 2, {50, 200, 60, 100}); }, ImageFileType::PNG,
         ImagePixelFormat::AI88, 2, 1, false, {50, 200, 60, 100}, 0},
        {"RgbPng", [] { return FixtureImages::png(2, 2, 3, kRgb2x2); }, ImageFileType::PNG,
         ImagePixelFormat::RGB888, 2, 2, false, kRgb2x2, 0},
        {"RgbaPngStaysStraight", [] { return FixtureImages::png(2, 2, 4, kRgba2x2); }, ImageFileType::PNG,
         ImagePixelFormat::RGBA8888, 2, 2, false, kRgba2x2, 0},
        {"InterlacedPngComesOutWhole", [] { return FixtureImages::png(2, 2, 4, kRgba2x2, 8, true); },
         ImageFileType::PNG, ImagePixelFormat::RGBA8888, 2, 2, false, kRgba2x2, 0},
        {"GzipWrappedPng", [] { return FixtureImages::gzip(FixtureImages::png(2, 2, 4, kRgba2x2)); },
         ImageFileType::PNG, ImagePixelFormat::RGBA8888, 2, 2, false, kRgba2x2, 0},
        {"KtzWrappedPng", [] { return FixtureImages::ktz(FixtureImages::png(2, 2, 4, kRgba2x2)); },
         ImageFileType::PNG, ImagePixelFormat::RGBA8888, 2, 2, false, kRgba2x2, 0},
        {"RgbJpeg", [] { return FixtureImages::jpeg(8, 8, 3, solid(64, {200, 100, 50})); }, ImageFileType::JPG,
         ImagePixelFormat::RGB888, 8, 8, false, solid(64, {200, 100, 50}), 4},
        {"GreyJpeg", [] { return FixtureImages::jpeg(8, 8, 1, solid(64, {90})); }, ImageFileType::JPG,
         ImagePixelFormat::I8, 8, 8, false, solid(64, {90}), 2},
        {"CmykJpeg", [] { return FixtureImages::jpeg(8, 8, 4, solid(64, {0, 255, 255, 0})); }, ImageFileType::JPG,
         ImagePixelFormat::RGB888, 8, 8, false, solid(64, {255, 0, 0}), 3},
        {"AdobeInvertedCmykJpeg", [] { return FixtureImages::jpeg(8, 8, 4, solid(64, {0, 128, 255, 64}), true); },
         ImageFileType::JPG, ImagePixelFormat::RGB888, 8, 8, false, solid(64, {191, 95, 0}), 3},
        {"LosslessWebpWithAlphaStaysStraight",
         [] { return FixtureImages::webpLossless(2, 1, {200, 100, 50, 128, 10, 20, 30, 255}); }, ImageFileType::WEBP,
         ImagePixelFormat::RGBA8888, 2, 1, false, {200, 100, 50, 128, 10, 20, 30, 255}, 0},
        {"LossyWebpWithoutAlpha", [] { return FixtureImages::webpLossy(8, 8, solid(64, {40, 160, 220})); },
         ImageFileType::WEBP, ImagePixelFormat::RGB888, 8, 8, false, solid(64, {40, 160, 220}), 8},
        {"TiffWithAlphaStaysStraight",
         [] { return FixtureImages::tiff(2, 1, {200, 100, 50, 128, 10, 20, 30, 255}); }, ImageFileType::TIFF,
         ImagePixelFormat::RGBA8888, 2, 1, false, {200, 100, 50, 128, 10, 20, 30, 255}, 0},
        // Stored premultiplied, read through libtiff's RGBA reader: the colour is divided
        // back out, to within the rounding of the stored samples.
        {"TiffWithAssociatedAlphaComesOutStraight",
         [] { return FixtureImages::tiff(2, 1, {100, 50, 25, 128, 10, 20, 30, 255}, true); }, ImageFileType::TIFF,
         ImagePixelFormat::RGBA8888, 2, 1, false, {200, 100, 50, 128, 10, 20, 30, 255}, 1},
        {"BottomOriginTgaComesOutTopRowFirst", [] { return tga(2, 24, false, kTgaBgrRows); }, ImageFileType::TGA,
         ImagePixelFormat::RGB888, 2, 2, false, kTgaRgbRowsSwapped, 0},
        {"TopOriginTgaKeepsRowOrder", [] { return tga(2, 24, true, kTgaBgrRows); }, ImageFileType::TGA,
         ImagePixelFormat::RGB888, 2, 2, false, kTgaRgbRows, 0},
        {"RunLengthTgaBottomOrigin",
         // A run of three blue-ish pixels, then one raw pixel.
         [] { return tga(10, 32, false, {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}); }, ImageFileType::TGA,
         ImagePixelFormat::RGBA8888, 2, 2, false, {3, 2, 1, 4, 7, 6, 5, 8, 3, 2, 1, 4, 3, 2, 1, 4}, 0},
        {"RunLengthTgaTopOrigin", [] { return tga(10, 32, true, {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}); },
         ImageFileType::TGA, ImagePixelFormat::RGBA8888, 2, 2, false, {3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8},
         0},
        {"GreyTga", [] { return tga(3, 8, false, {1, 2, 3, 4}); }, ImageFileType::TGA, ImagePixelFormat::I8, 2, 2,
         false, {3, 4, 1, 2}, 0},
        {"TgaWithImageIdSkipsIt",
         [] {
             Bytes bytes = tga(2, 24, false, kTgaBgrRows);
             // Byte 0 of a TGA header is the length of an ID field placed between the 18-byte
             // header and the pixels. With three ID bytes the pixels start at offset 21; a decoder
             // that ignored the length would take the letters for the first pixel.
             bytes[0] = 3;
             bytes.insert(bytes.begin() + 18, {'i', 'd', '!'});
             return bytes;
         },
         ImageFileType::TGA, ImagePixelFormat::RGB888, 2, 2, false, kTgaRgbRowsSwapped, 0},
        {"SixteenBitTgaBecomesGlFiveFiveFiveOne",
         // Opaque pure red in TGA's A1R5G5B5 is 0xFC00; GL's R5G5B5A1 wants 0xF801.
         [] {
             Bytes bytes = tga(2, 16, false, {0x00, 0xFC}, 1, 1);
             // The low four bits of the descriptor byte count the alpha bits of a pixel. Using OR
             // keeps the row-order bit that shares this byte. In 0xFC00 the top bit is alpha and
             // the next five are red; GL's layout moves red to the top and alpha to bit 0.
             bytes[17] |= 1;
             return bytes;
         },
         ImageFileType::TGA, ImagePixelFormat::RGB5A1, 1, 1, false, {0x01, 0xF8}, 0},
    };
}

class ImageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Runs once for each row of decodeCases(). No row has mipmaps, so their count is fixed at zero
// here and is not a field of the case.
TEST_P(ImageDecodeTest, DecodesFormatSizeAndPixels) {
    const DecodeCase& c = GetParam();
    Bytes file = c.make();
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image->getFileType(), c.fileType);
    EXPECT_EQ(image->getRenderFormat(), c.format);
    EXPECT_EQ(image->getWidth(), c.width);
    EXPECT_EQ(image->getHeight(), c.height);
    EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
    EXPECT_EQ(image->getNumberOfMipmaps(), 0);
    // This has to be an ASSERT: the loop below indexes the decoded buffer by the expected size,
    // and a shorter buffer would be read past its end.
    ASSERT_EQ(image->getDataLen(), static_cast<int64_t>(c.pixels.size()));
    for (size_t i = 0; i < c.pixels.size(); ++i) {
        EXPECT_NEAR(image->getData()[i], c.pixels[i], c.tolerance) << "byte " << i;
    }
    // Pairs with the `new` above and has to stay after the last read through getData().
    image->release();
}

// The case name becomes part of the test name, so it must be unique within the table and use only
// letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImageDecodeTest, ::testing::ValuesIn(decodeCases()),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// One picture in every lossless format that carries alpha: a texture made of any of them
// must be the texture made of the PNG. Rows differ top to bottom, and one pixel is half
// transparent with colour of its own, so a flip or a premultiplication shows.
const int kPictureWidth = 2;
const int kPictureHeight = 3;
// The second pixel of each row has partial alpha. Premultiplied, the top one would change from 0,
// 255, 0, 128 to 0, 128, 0, 128.
const Bytes kPicture = {255, 0,   0,   255, 0,   255, 0,   128,  // top row
                        0,   0,   255, 255, 200, 100, 50,  128,
                        255, 255, 255, 255, 10,  20,  30,  64};  // bottom row

// A 32-bit TGA of the picture, stored in either row order.
Bytes tgaOfPicture(int type, bool topRowFirst) {
    Bytes body;
    const int rowBytes = kPictureWidth * 4;
    for (int row = 0; row < kPictureHeight; ++row) {
        // For a bottom-origin file the rows are written as y = 2, 1, 0, so the decoder has to turn
        // them over to give the picture back.
        const int y = topRowFirst ? row : kPictureHeight - 1 - row;
        for (int x = 0; x < rowBytes; x += 4) {
            const unsigned char* rgba = &kPicture[y * rowBytes + x];
            // A clear high bit means raw and a count of 0 means one pixel, so every pixel costs
            // five bytes. Real runs are covered by the run-length rows of decodeCases().
            if (type == 10) body.push_back(0x00);  // a raw packet of one pixel
            body.insert(body.end(), {rgba[2], rgba[1], rgba[0], rgba[3]});
        }
    }
    // The size has to be passed, as the defaults of tga() describe a 2x2 image.
    return tga(type, 32, topRowFirst, body, kPictureWidth, kPictureHeight);
}

// Carries no expected values: they come from the PNG and from kPicture.
struct SamePictureCase {
    const char* name;
    std::function<Bytes()> make;
};

std::ostream& operator<<(std::ostream& out, const SamePictureCase& c) { return out << c.name; }

// Only lossless encodings that keep straight alpha belong here, because the pixels are compared
// without a tolerance.
const SamePictureCase kSamePictureCases[] = {
    {"LosslessWebp", [] { return FixtureImages::webpLossless(kPictureWidth, kPictureHeight, kPicture); }},
    {"Tiff", [] { return FixtureImages::tiff(kPictureWidth, kPictureHeight, kPicture); }},
    {"BottomOriginTga", [] { return tgaOfPicture(2, false); }},
    {"TopOriginTga", [] { return tgaOfPicture(2, true); }},
    {"BottomOriginRunLengthTga", [] { return tgaOfPicture(10, false); }},
    {"InterlacedPng", [] { return FixtureImages::png(kPictureWidth, kPictureHeight, 4, kPicture, 8, true); }},
};

class SamePictureTest : public ::testing::TestWithParam<SamePictureCase> {};

// The PNG is decoded first and supplies the expected format, alpha form and length. The pixels are
// then compared with kPicture itself, so an error shared by both decoders would still show.
TEST_P(SamePictureTest, GivesThePngsPixelsAndAlphaForm) {
    Bytes pngFile = FixtureImages::png(kPictureWidth, kPictureHeight, 4, kPicture);
    Image png;
    ASSERT_TRUE(png.initWithImageData(pngFile.data(), static_cast<int64_t>(pngFile.size())));
    Bytes file = GetParam().make();
    Image image;
    ASSERT_TRUE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image.getRenderFormat(), png.getRenderFormat());
    EXPECT_EQ(image.hasPremultipliedAlpha(), png.hasPremultipliedAlpha());
    ASSERT_EQ(image.getDataLen(), png.getDataLen());
    EXPECT_EQ(Bytes(image.getData(), image.getData() + image.getDataLen()), kPicture);
}

INSTANTIATE_TEST_SUITE_P(Formats, SamePictureTest, ::testing::ValuesIn(kSamePictureCases),
                         [](const ::testing::TestParamInfo<SamePictureCase>& info) { return info.param.name; });

// The type is recorded from the first bytes before decoding, so seven bytes with a JPEG start
// report JPG although decoding fails. Four bytes with the same start are too few to be recognised
// and leave UNKNOWN.
TEST(ImageDetectionTest, JpegNeedsFiveBytes) {
    Bytes sevenBytes = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0};
    Image jpegLike;
    EXPECT_FALSE(jpegLike.initWithImageData(sevenBytes.data(), 7));
    EXPECT_EQ(jpegLike.getFileType(), ImageFileType::JPG);

    Bytes fourBytes = {0xFF, 0xD8, 0xFF, 0xE0};
    Image tooShort;
    EXPECT_FALSE(tooShort.initWithImageData(fourBytes.data(), 4));
    EXPECT_EQ(tooShort.getFileType(), ImageFileType::UNKNOWN);
}

TEST(ImageFileTest, ReadsAndDecodesAFile) {
    const std::string path = kite::testing::makeScratchFile("kite-image-file");
    ASSERT_FALSE(path.empty());
    const Bytes png = FixtureImages::png(2, 2, 4, kRgba2x2);
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(png.data(), 1, png.size(), file), png.size());
    // Closing flushes the stdio buffer, so it must happen before the image reads the file by its
    // path.
    fclose(file);
    Image image;
    EXPECT_TRUE(image.initWithImageFile(path));
    EXPECT_EQ(image.getFilePath(), path);
    EXPECT_EQ(image.getRenderFormat(), ImagePixelFormat::RGBA8888);
    unlink(path.c_str());

    Image missing;
    EXPECT_FALSE(missing.initWithImageFile("/nonexistent/kite/image.png"));
}

TEST(ImageRgbaDataTest, CopiesExactlyTheImage) {
    Bytes pixels = kRgba2x2;
    Image image;
    // 16 is the byte count of the buffer, 2 * 2 pixels of 4 bytes. The last argument is the
    // premultiplied flag that is read back below.
    ASSERT_TRUE(image.initWithRGBAData(pixels.data(), 16, 2, 2, 8, true));
    // Changing the caller's buffer afterwards proves that the image has its own copy; a kept
    // pointer would now read 0.
    pixels[0] = 0;
    EXPECT_EQ(image.getData()[0], 255);
    EXPECT_EQ(image.getDataLen(), 16);
    EXPECT_EQ(image.getRenderFormat(), ImagePixelFormat::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
}

// A refused call must leave the image without data, so callers can rely on getData() being null. A
// 2x2 RGBA image needs 16 bytes, and 15 is the nearest length that falls short.
TEST(ImageRgbaDataTest, RefusesEmptySizesAndShortData) {
    Bytes pixels = kRgba2x2;
    Image zeroWidth;
    EXPECT_FALSE(zeroWidth.initWithRGBAData(pixels.data(), 16, 0, 2, 8, false));
    EXPECT_EQ(zeroWidth.getData(), nullptr);
    EXPECT_EQ(zeroWidth.getRenderFormat(), ImagePixelFormat::NONE);

    Image tooFewBytes;
    EXPECT_FALSE(tooFewBytes.initWithRGBAData(pixels.data(), 15, 2, 2, 8, false));
    EXPECT_EQ(tooFewBytes.getData(), nullptr);
}

// A format missing from the table is reported as a null pointer, so each lookup has to be checked
// before its row is read.
TEST(PixelFormatTableTest, FormatsWithoutARowCannotBecomeTextures) {
    for (ImagePixelFormat format : {ImagePixelFormat::NONE, ImagePixelFormat::ETC1}) {
        EXPECT_EQ(PixelFormatTable::find(format), nullptr) << static_cast<int>(format);
    }
    const PixelFormatInfo* bgra = PixelFormatTable::find(ImagePixelFormat::BGRA8888);
    ASSERT_NE(bgra, nullptr);
    EXPECT_EQ(bgra->internalFormat, 0x80E1u);
    const PixelFormatInfo* etc2 = PixelFormatTable::find(ImagePixelFormat::ETC2_RGBA);
    ASSERT_NE(etc2, nullptr);
    EXPECT_TRUE(etc2->compressed);
    // Compressed uploads in GL take only an internal format, so this field holds a marker and must
    // not be passed on as a pixel format.
    EXPECT_EQ(etc2->format, PixelFormatInfo::kUnusedGLEnum);
}

}  // namespace
}  // namespace kite
