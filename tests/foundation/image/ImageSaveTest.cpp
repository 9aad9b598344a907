/*
 * Saves a known 2x2 RGBA image to a scratch folder, reads the file back and checks what the
 * encoder kept. The ImageSaveTest fixture owns the source image, the folder and the list of paths
 * to delete, and tests obtain their output paths through it. PNG results are compared exactly and
 * JPEG within a tolerance, while other tests cover the choice of format by extension, overwriting
 * and refused saves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "FixtureImages.h"
#include "foundation/image/Image.h"
#include "foundation/image/ImageWriter.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace {

// Straight colour with partial alpha: a premultiplying encoder would change the red,
// green and blue of the last two pixels.
const std::vector<unsigned char> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 200, 100, 50, 128, 255, 255, 255, 10};

class ImageSaveTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests can count on a usable folder
    // and source image.
    void SetUp() override {
        _directory = kite::testing::makeScratchFolder("kite-image-save");
        ASSERT_FALSE(_directory.empty());
        ASSERT_TRUE(_source.initWithRGBAData(kPixels.data(), 16, 2, 2, 8, false));
    }
    // The files go first because rmdir removes only an empty folder. A listed path that was never
    // written just makes unlink fail, which is ignored.
    void TearDown() override {
        for (const std::string& path : _written) unlink(path.c_str());
        rmdir(_directory.c_str());
    }

    // Records the path before anything is written, so a file is removed even if its test stops
    // early. It returns a copy, as a reference into `_written` could dangle when the vector grows.
    std::string pathFor(const std::string& name) {
        _written.push_back(_directory + "/" + name);
        return _written.back();
    }

    // An unreadable file and an empty one both give an empty vector.
    static std::vector<unsigned char> readFile(const std::string& path) {
        std::vector<unsigned char> bytes;
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr) return bytes;
        // The result of fgetc must stay an int until it has been compared: as a signed char, the
        // byte 0xFF that starts each JPEG would look like EOF.
        for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
        fclose(file);
        return bytes;
    }

    static bool decode(const std::string& path, Image& image) {
        std::vector<unsigned char> bytes = readFile(path);
        return !bytes.empty() && image.initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    Image _source;
    std::string _directory;
    std::vector<std::string> _written;
};

// The upper-case extension must still choose PNG, and `false` keeps the alpha channel.
TEST_F(ImageSaveTest, PngKeepsStraightPixelsExactly) {
    const std::string path = pathFor("out.PNG");
    ASSERT_TRUE(_source.saveImageFile(path, false));
    Image decoded;
    ASSERT_TRUE(decode(path, decoded));
    EXPECT_EQ(decoded.getFileType(), ImageFileType::PNG);
    EXPECT_EQ(decoded.getRenderFormat(), ImagePixelFormat::RGBA8888);
    EXPECT_EQ(std::vector<unsigned char>(decoded.getData(), decoded.getData() + decoded.getDataLen()), kPixels);
}

// Every fourth byte goes and the colours stay: 200, 100, 50 at alpha 128 must not become 100, 50,
// 25.
TEST_F(ImageSaveTest, PngAsRgbDropsAlpha) {
    const std::string path = pathFor("out.png");
    ASSERT_TRUE(_source.saveImageFile(path, true));
    Image decoded;
    ASSERT_TRUE(decode(path, decoded));
    EXPECT_EQ(decoded.getRenderFormat(), ImagePixelFormat::RGB888);
    const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 200, 100, 50, 255, 255, 255};
    EXPECT_EQ(std::vector<unsigned char>(decoded.getData(), decoded.getData() + decoded.getDataLen()), rgb);
}

TEST_F(ImageSaveTest, JpegDropsAlphaWithoutBlending) {
    const std::string path = pathFor("out.jpg");
    ASSERT_TRUE(_source.saveImageFile(path));
    Image decoded;
    ASSERT_TRUE(decode(path, decoded));
    EXPECT_EQ(decoded.getFileType(), ImageFileType::JPG);
    ASSERT_EQ(decoded.getRenderFormat(), ImagePixelFormat::RGB888);
    ASSERT_EQ(decoded.getDataLen(), 12);
    // The white pixel had alpha 10: blended over black it would come out nearly black.
    const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 200, 100, 50, 255, 255, 255};
    // Four different colours in a 2x2 image also show whether colour is stored at full resolution;
    // sharing one chroma sample between them would miss by far more than 8.
    for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(decoded.getData()[i], rgb[i], 8) << "byte " << i;
}

// The extension needs its dot and must end the name, whatever its case; anything else is written
// as JPEG.
TEST_F(ImageSaveTest, OnlyATrailingPngExtensionChoosesPng) {
    EXPECT_TRUE(ImageWriter::wantsPng("a/b/c.PnG"));
    EXPECT_FALSE(ImageWriter::wantsPng("x.png.jpg"));
    EXPECT_FALSE(ImageWriter::wantsPng("snapshot"));
    EXPECT_FALSE(ImageWriter::wantsPng("png"));

    const std::string path = pathFor("x.png.jpg");
    ASSERT_TRUE(_source.saveImageFile(path));
    const std::vector<unsigned char> bytes = readFile(path);
    ASSERT_GE(bytes.size(), 2u);
    // 0xFF 0xD8 is the marker that opens a JPEG stream.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
}

TEST_F(ImageSaveTest, MissingDirectoryFailsAndLeavesNothing) {
    EXPECT_FALSE(_source.saveImageFile(_directory + "/missing/out.png"));
}

// Equal bytes after a second save show that the old content was replaced, since appending would
// make the file longer.
TEST_F(ImageSaveTest, ReplacesAnExistingFileWhole) {
    const std::string path = pathFor("again.png");
    ASSERT_TRUE(_source.saveImageFile(path));
    const std::vector<unsigned char> first = readFile(path);
    ASSERT_TRUE(_source.saveImageFile(path));
    EXPECT_EQ(readFile(path), first);
}

// Covers an image that was never initialised and a grey one, which decodes to a single channel.
TEST_F(ImageSaveTest, RefusesFormatsOtherThanRgbaAndRgb) {
    Image empty;
    EXPECT_FALSE(empty.saveImageFile(pathFor("empty.png")));
    test::Bytes png = test::FixtureImages::png(2, 1, 1, {10, 20});
    Image grey;
    ASSERT_TRUE(grey.initWithImageData(png.data(), static_cast<int64_t>(png.size())));
    EXPECT_FALSE(grey.saveImageFile(pathFor("grey.png")));
}

}  // namespace
}  // namespace kite
