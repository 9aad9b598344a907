/*
 * Checks that texture options turn into the right GL uploads, sampler parameters and warnings. A
 * test fills the options, mostly from a plain RGBA base, initialises a texture with them, and
 * compares the recorded calls or the log as text. The recorder and log have to exist before the
 * texture is made, because init already uploads. Uploading also touches the binding and the cached
 * GL state that drawing relies on, so some tests reset that cache or look at the binding left
 * behind. The last test reads pixels back, since call text cannot show which bytes were sent.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <GLES2/gl2ext.h>
#include <gmock/gmock.h>

#include <vector>

namespace kite {
namespace renderer {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds the text with the recorder's own formatter, so that whole strings can be compared.
std::string parameter(GLenum name, GLint value) {
    return GLCallRecorder::format("TexParameteri", GL_TEXTURE_2D, name, value);
}

class TextureTest : public test::GfxTest {
protected:
    Texture::Options rgbaOptions(uint16_t width, uint16_t height) {
        Texture::Options options;
        options.width = width;
        options.height = height;
        // OpenGL ES 2 wants the internal format and the pixel format to match, so both are set to
        // the same value.
        options.glFormat = GL_RGBA;
        options.glInternalFormat = GL_RGBA;
        return options;
    }
    Texture2D* make(Texture::Options& options) {
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->init(device, options));
        // The pool takes over the reference, so callers of make() must not release the texture
        // themselves.
        texture->autorelease();
        return texture;
    }
};

TEST_F(TextureTest, NullDeviceFails) {
    Texture2D texture;
    Texture::Options options;
    test::CapturedLog log;
    EXPECT_FALSE(texture.init(nullptr, options));
    // A refused init creates no GL texture: the handle is still 0.
    EXPECT_EQ(texture.getHandle(), 0u);
}

TEST_F(TextureTest, AnUploadGLRefusesFailsThereAndLeavesNoErrorBehind) {
    Texture::Options options = rgbaOptions(4, 4);
    options.glFormat = GL_RGB;  // GL takes no RGB pixels into an RGBA texture
    test::CapturedLog log;
    // Not built with make(), which expects init to succeed and hands the texture to the pool; this
    // one is released by hand below.
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->init(device, options));
    EXPECT_FALSE(texture->isLastUploadAccepted());
    // 0x0502 is GL_INVALID_OPERATION, the error for a pixel format that does not match the
    // internal format.
    EXPECT_THAT(log.text(), HasSubstr("glTexImage2D of level 0 (4x4) failed: OpenGL error 0x0502"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the error belongs to the upload, not to a later call";
    texture->release();

    // The assignment yields the options variable itself, which make() needs because its non-const
    // reference cannot bind to a temporary.
    Texture2D* accepted = make(options = rgbaOptions(4, 4));
    EXPECT_TRUE(accepted->isLastUploadAccepted());
}

TEST_F(TextureTest, NotPowerOfTwoFallsBackToClampAndNoMipmaps) {
    // One side is enough to lose the power-of-two treatment: 64 qualifies, 100 does not.
    Texture::Options options = rgbaOptions(100, 64);
    options.genMipmaps = true;
    options.wrapS = options.wrapT = GL_REPEAT;
    test::CapturedLog log;
    GLCallRecorder recorder;
    Texture2D* texture = make(options);
    EXPECT_EQ(log.text(),
              "W/renderer (270): WebGL1 doesn't support all wrap modes with NPOT textures\n"
              "W/renderer (278): NPOT textures do not support mipmap filter\n");
    EXPECT_EQ(texture->getWrapS(), GL_CLAMP_TO_EDGE);
    // A filter that reads mipmaps would leave a texture without them incomplete, so the plain
    // linear filter has to be set.
    EXPECT_THAT(recorder.calls(), Contains(parameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR)));
    EXPECT_THAT(recorder.calls(), Contains(parameter(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)));
    EXPECT_EQ(recorder.countNamed("GenerateMipmap"), 0u);
}

TEST_F(TextureTest, PowerOfTwoGeneratesMipmapsWithTheMipFilter) {
    Texture::Options options = rgbaOptions(8, 8);
    options.genMipmaps = true;
    options.minFilter = Texture::kFilterNearest;
    options.mipFilter = Texture::kFilterNearest;
    GLCallRecorder recorder;
    make(options);
    // The GL minification filter combines two options: minFilter picks within a level, mipFilter
    // between levels.
    EXPECT_THAT(recorder.calls(), Contains(parameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST)));
    EXPECT_THAT(recorder.calls(), Contains(GLCallRecorder::format("GenerateMipmap", GL_TEXTURE_2D)));
}

TEST_F(TextureTest, FullMipChainIsUploadedAsGiven) {
    // Four bytes per pixel at 4x4, 2x2 and 1x1: 64, 16 and 4 bytes.
    std::vector<uint8_t> level0(4 * 4 * 4), level1(2 * 2 * 4), level2(4);
    Texture::Options options = rgbaOptions(4, 4);
    options.genMipmaps = true;
    options.images = {{level0.data(), level0.size()}, {level1.data(), level1.size()}, {level2.data(), level2.size()}};
    test::CapturedLog log;
    GLCallRecorder recorder;
    make(options);
    EXPECT_EQ(log.text(), "");
    const std::vector<std::string> uploads = recorder.callsNamed("TexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    // Level 2 is 1x1. The other numbers are GL_TEXTURE_2D (3553), GL_RGBA (6408) and
    // GL_UNSIGNED_BYTE (5121).
    EXPECT_THAT(uploads[2], HasSubstr("(3553, 2, 6408, 1, 1, 0, 6408, 5121,"));
    // Generating mipmaps would overwrite the levels just uploaded, so genMipmaps has no effect
    // when the whole chain is given.
    EXPECT_EQ(recorder.countNamed("GenerateMipmap"), 0u);
}

TEST_F(TextureTest, IncompleteMipChainSaysSoAndStillUploads) {
    std::vector<uint8_t> level0(8 * 8 * 4), level1(4 * 4 * 4);
    Texture::Options options = rgbaOptions(8, 8);
    // A full chain for 8x8 goes 8, 4, 2, 1; this one stops at 4x4.
    options.images = {{level0.data(), level0.size()}, {level1.data(), level1.size()}};
    test::CapturedLog log;
    GLCallRecorder recorder;
    make(options);
    EXPECT_EQ(log.text(), "E/renderer (86): texture-2d mipmap is invalid, should have a 1x1 mipmap.\n");
    EXPECT_EQ(recorder.countNamed("TexImage2D"), 2u);
}

TEST_F(TextureTest, LevelsOfOblongTexturesAreAtLeastOnePixel) {
    std::vector<uint8_t> level0(4 * 2 * 4), level1(2 * 1 * 4), level2(4);
    Texture::Options options = rgbaOptions(4, 2);
    options.images = {{level0.data(), level0.size()}, {level1.data(), level1.size()}, {level2.data(), level2.size()}};
    GLCallRecorder recorder;
    make(options);
    const std::vector<std::string> uploads = recorder.callsNamed("TexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    // Halving 4x2 gives 2x1 and then 1x0; the height is held at 1, so the last level is 1x1.
    EXPECT_THAT(uploads[2], HasSubstr("(3553, 2, 6408, 1, 1, 0,"));
}

TEST_F(TextureTest, NoImagesAllocatesLevelZeroEmpty) {
    Texture::Options options = rgbaOptions(16, 8);
    GLCallRecorder recorder;
    make(options);
    // A null pointer makes GL reserve the storage without filling it. The cast makes the formatter
    // treat it as a pointer, like the argument of the real call.
    EXPECT_THAT(recorder.callsNamed("TexImage2D"),
                ElementsAre(GLCallRecorder::format("TexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA,
                                                   GL_UNSIGNED_BYTE, static_cast<const void*>(nullptr))));
}

TEST_F(TextureTest, CompressedLevelsUseTheCompressedCallsAndNoAlignment) {
    // At 4 bits per pixel, 4x4 pixels take 16 * 4 / 8 = 8 bytes. The fill value only has to be
    // recognisable after the upload, which runs with flipY on.
    std::vector<uint8_t> block(8, 0xAB);  // one DXT1 block
    Texture::Options options;
    options.width = options.height = 4;
    options.compressed = true;
    options.genMipmaps = true;
    options.bpp = 4;
    options.flipY = true;
    options.glInternalFormat = options.glFormat = GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    options.images = {{block.data(), block.size()}};
    GLCallRecorder recorder;
    make(options);
    EXPECT_EQ(recorder.countNamed("CompressedTexImage2D"), 1u);
    EXPECT_EQ(recorder.countNamed("TexImage2D"), 0u);
    EXPECT_THAT(recorder.calls(), Contains(GLCallRecorder::format("PixelStorei", GL_UNPACK_ALIGNMENT, 1)));
    EXPECT_EQ(block, std::vector<uint8_t>(8, 0xAB));  // compressed blocks are never flipped
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, AlignmentFollowsTheRowLengthOfMipmappedTextures) {
    struct Case {
        uint16_t width;
        GLint alignment;
    };
    // At 32 bits per pixel a row of 8 pixels has 32 bytes and a row of 2 has 8, so both can use
    // alignment 8; a row of 1 has 4 bytes and gets 4.
    for (const Case& c : {Case{8, 8}, Case{2, 8}, Case{1, 4}}) {
        // The first two cases want the same alignment. With the value still cached from the first,
        // the second might make no PixelStorei call for the recorder to find.
        glStateCache::reset();
        Texture::Options options = rgbaOptions(c.width, c.width);
        options.bpp = 32;
        options.genMipmaps = true;
        GLCallRecorder recorder;
        make(options);
        EXPECT_THAT(recorder.calls(), Contains(GLCallRecorder::format("PixelStorei", GL_UNPACK_ALIGNMENT, c.alignment)))
            << c.width;
    }
}

TEST_F(TextureTest, UnknownFilterCodesWarnAndFallBack) {
    Texture::Options options = rgbaOptions(4, 4);
    options.genMipmaps = true;
    options.mipFilter = 5;
    options.magFilter = 3;
    test::CapturedLog log;
    GLCallRecorder recorder;
    make(options);
    // The order matters, as the whole log is compared: the minification filter, which includes
    // mipFilter, is worked out before the magnification filter.
    EXPECT_EQ(log.text(), "W/renderer (112): Unknown mipFilter: 5\nW/renderer (106): Unknown filter: 3\n");
    EXPECT_THAT(recorder.calls(), Contains(parameter(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)));
    EXPECT_THAT(recorder.calls(), Contains(parameter(GL_TEXTURE_MAG_FILTER, GL_LINEAR)));
}

TEST_F(TextureTest, UpdateRestoresTheTextureOfUnitZero) {
    Texture::Options options = rgbaOptions(4, 4);
    Texture2D* drawn = make(options);
    Texture2D* other = make(options);
    {
        GLCallRecorder recorder;
        other->update(options);
        // Nothing has been drawn yet, so unit 0 goes back to no texture at all.
        EXPECT_EQ(recorder.calls().back(), GLCallRecorder::format("BindTexture", GL_TEXTURE_2D, 0u));
    }
    test::OffscreenTarget target(device, 4, 4);
    device->setFrameBuffer(target.frameBuffer());
    Program* program = test::makeProgram(device, test::kColorVertexShader, test::kTextureFragmentShader);
    VertexBuffer* vertices = VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, nullptr, 0, 3);
    device->setVertexBuffer(0, vertices);
    device->setProgram(program);
    device->setTexture(hashName("u_texture"), drawn, 0);
    // From this draw on, unit 0 belongs to the drawn texture, and the update below has to give it
    // back. Otherwise a later draw that relies on the cached binding would sample the other
    // texture.
    device->draw(0, 3);

    GLCallRecorder recorder;
    other->update(options);
    EXPECT_EQ(recorder.calls().back(), GLCallRecorder::format("BindTexture", GL_TEXTURE_2D, drawn->getHandle()));
}

TEST_F(TextureTest, AlphaAtlasFlagSurvivesUpdate) {
    Texture::Options options = rgbaOptions(4, 4);
    Texture2D* texture = make(options);
    texture->setAlphaAtlas(true);
    // The flag is not part of the options, so applying the options again must leave it alone.
    texture->update(options);
    EXPECT_TRUE(texture->isAlphaAtlas());
}

TEST_F(TextureTest, ShortPixelDataIsNeverHandedToGL) {
    std::vector<uint8_t> pixels(10);  // 4 x 4 RGBA needs 64 bytes
    Texture::Options options = rgbaOptions(4, 4);
    options.images = {{pixels.data(), pixels.size()}};
    test::CapturedLog log;
    GLCallRecorder recorder;
    // make() still expects success: short data costs the texture its contents, not its storage.
    Texture2D* texture = make(options);
    EXPECT_THAT(log.text(), HasSubstr("E/renderer (150): Texture data too short: 10 bytes for 4x4 pixels"));
    EXPECT_THAT(recorder.callsNamed("TexImage2D").front(), HasSubstr(", 0)"));  // allocated without data

    Texture::SubImageOption sub;
    sub.width = sub.height = 2;
    sub.imageData = pixels.data();
    sub.imageDataLength = static_cast<uint32_t>(pixels.size());
    // Drops the calls made by init so that the count below covers the partial update alone, where
    // 2x2 pixels need 16 bytes and 10 are given.
    recorder.clear();
    texture->updateSubImage(sub);
    EXPECT_EQ(recorder.countNamed("TexSubImage2D"), 0u);
}

TEST_F(TextureTest, DeletingAnUninitialisedTextureSaysItIsInvalid) {
    auto* texture = new Texture2D();
    char address[32];
    // The address is formatted before the release, since the pointer must not be used once the
    // object is gone.
    snprintf(address, sizeof(address), "%p", static_cast<void*>(texture));
    test::CapturedLog log;
    texture->release();
    EXPECT_EQ(log.text(), std::string("E/renderer (68): Invalid texture: ") + address + "\n");
}

// Pixels go through the unpack flags on their way up: flipped rows and premultiplied
// colour are what the GPU samples back.
TEST_F(TextureTest, UploadFlipsAndPremultipliesThePixels) {
    std::vector<uint8_t> pixels = {255, 128, 0, 128,  // bottom row after the flip
                                   10, 20, 30, 255};
    Texture::Options options = rgbaOptions(1, 2);
    options.images = {{pixels.data(), pixels.size()}};
    options.flipY = true;
    options.premultiplyAlpha = true;
    test::CapturedLog log;
    Texture2D* texture = make(options);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // OpenGL ES has no call to read a texture directly, so it is attached to a framebuffer and
    // read from there.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getHandle(), 0);
    const std::vector<uint8_t> read = test::sharedSurface().readPixels(0, 0, 1, 2);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // The second input pixel comes back first because of the flip, and keeps its values because it
    // is opaque. In the other, red 255 at alpha 128 becomes 255 * 128 / 255 = 128.
    EXPECT_EQ(read, (std::vector<uint8_t>{10, 20, 30, 255, 128, 65, 0, 128}));
}

}  // namespace
}  // namespace renderer
}  // namespace kite
