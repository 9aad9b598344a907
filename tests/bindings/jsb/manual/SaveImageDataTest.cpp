// jsb.saveImageData: RGBA pixels from script written as PNG or JPEG, read back with the
// engine's own decoder; and the calls it refuses.
#include <filesystem>
#include <string>
#include <vector>

#include "ImageScriptFixture.h"
#include "foundation/image/Image.h"

namespace kite {
namespace testing {
namespace {

class SaveImageDataTest : public ImageScriptFixture {
protected:
    // Decodes a saved file; the image is released by the caller.
    static Image* decodeFile(const std::string& path) {
        // The image is reference counted, so it is given up with release() and not deleted. On a
        // failed load that happens here, and a caller that gets null has nothing to release.
        auto* image = new Image();
        if (!image->initWithImageFile(path)) {
            image->release();
            return nullptr;
        }
        return image;
    }

    // Copies the bytes, so the result stays valid after the image is released.
    static std::vector<uint8_t> pixelsOf(const Image& image) {
        return std::vector<uint8_t>(image.getData(), image.getData() + image.getDataLen());
    }

    // The array argument is pasted in as script source, so it can be a constructor call or the
    // name of a global such as flat. The result is the call's return value as text, "<failed>" if
    // it threw.
    std::string save(const std::string& array, int width, int height, const std::string& file) {
        return eval("jsb.saveImageData(" + array + ", " + std::to_string(width) + ", " + std::to_string(height) +
                    ", '" + pathOf(file) + "')");
    }
};

TEST_F(SaveImageDataTest, WritesAPngThatDecodesBackToThePixels) {
    // The alphas are 255, 128, 0 and 40, so equality also shows that colours are not multiplied by
    // alpha: the second pixel must stay 0,255,0,128 and not become 0,128,0,128.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    ASSERT_EQ(save("new Uint8Array([255,0,0,255, 0,255,0,128, 0,0,255,0, 10,20,30,40])", 2, 2, "out.png"), "true");
    Image* image = decodeFile(pathOf("out.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), ImageFileType::PNG);
    EXPECT_EQ(image->getRenderFormat(), ImagePixelFormat::RGBA8888);
    EXPECT_EQ(pixelsOf(*image), pixels);
    image->release();
}

TEST_F(SaveImageDataTest, WritesAJpegWithoutAlphaThatDecodesBackToThePixels) {
    // One flat colour survives lossy compression almost unchanged, which allows the small
    // tolerance below. The alpha of 7 must leave no trace in the result.
    ASSERT_TRUE(run("var flat = new Uint8Array(8 * 8 * 4);"
                    "for (var i = 0; i < flat.length; i += 4) { flat[i] = 200; flat[i + 1] = 100;"
                    " flat[i + 2] = 50; flat[i + 3] = 7; }"));
    ASSERT_EQ(save("flat", 8, 8, "out.jpg"), "true");
    Image* image = decodeFile(pathOf("out.jpg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), ImageFileType::JPG);
    EXPECT_EQ(image->getRenderFormat(), ImagePixelFormat::RGB888);
    const std::vector<uint8_t> decoded = pixelsOf(*image);
    // 8 x 8 pixels of 3 bytes are 192 bytes. With i % 3 choosing the channel, byte 4 is compared
    // with 100.
    ASSERT_EQ(decoded.size(), 8u * 8u * 3u);
    const uint8_t expected[3] = {200, 100, 50};
    for (size_t i = 0; i < decoded.size(); ++i) EXPECT_NEAR(decoded[i], expected[i % 3], 3) << i;
    image->release();
}

TEST_F(SaveImageDataTest, RefusesAnArrayShorterThanWidthByHeightPixels) {
    // 2 x 2 pixels need 16 bytes, so 15 is one too few. The result goes into a global because
    // stderrOf returns only the error text.
    const std::string errors = stderrOf("var saved = jsb.saveImageData(new Uint8Array(15), 2, 2, '" +
                                        pathOf("short.png") + "');");
    EXPECT_EQ(eval("saved"), "false");
    EXPECT_NE(errors.find("[ERROR] Failed to invoke js_saveImageData"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(pathOf("short.png")));
}

TEST_F(SaveImageDataTest, RefusesAnEmptyImage) {
    // A width of 0 needs no bytes, so the array is long enough and only the size can be the reason
    // for the refusal.
    EXPECT_EQ(save("new Uint8Array(16)", 0, 4, "empty.png"), "false");
    EXPECT_FALSE(std::filesystem::exists(pathOf("empty.png")));
}

TEST_F(SaveImageDataTest, TakesExactlyFourArguments) {
    // Four bytes are right for 1 x 1, which leaves the missing path as the only mistake.
    const std::string errors = stderrOf("jsb.saveImageData(new Uint8Array(4), 1, 1);");
    EXPECT_NE(errors.find("wrong number of arguments: 3, was expecting 4"), std::string::npos) << errors;
    EXPECT_NE(errors.find("[ERROR] Failed to invoke js_saveImageData"), std::string::npos) << errors;
}

TEST_F(SaveImageDataTest, ArgumentsThatDoNotConvertGiveUndefined) {
    // A string stands where the pixel array belongs. The answer is undefined here, while a refused
    // image gives false.
    const std::string errors = stderrOf("var result = jsb.saveImageData('pixels', 1, 1, 'x.png');");
    EXPECT_EQ(eval("result"), "undefined");
    EXPECT_NE(errors.find("js_saveImageData : Error processing arguments"), std::string::npos) << errors;
    EXPECT_NE(errors.find("[ERROR] Failed to invoke js_saveImageData"), std::string::npos) << errors;
}

}  // namespace
}  // namespace testing
}  // namespace kite
