// Transcoded blocks are only as good as what a GPU makes of them, so these tests let
// the driver decode them: upload, draw every texel into a framebuffer, read back.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/gl/GLSurface.h"
#include "tests/transcoder/BasisFixture.h"
#include "transcoder/Transcoder.h"
#include "tests/support/GpuRequirement.h"

namespace kite::basis {
namespace {

using testing::BasisFixture;

constexpr GLenum kAstc4x4 = 0x93B0;
constexpr GLenum kBptc = 0x8E8C;
constexpr GLenum kEtc2Rgba = 0x9278;
// Also used for ETC1 blocks: ETC2 RGB decodes them unchanged as long as no differential base plus
// its delta leaves 0 to 31, the range ETC2 reuses for its extra modes.
constexpr GLenum kEtc2Rgb = 0x9274;
constexpr GLenum kDxt1 = 0x83F0;
constexpr GLenum kDxt5 = 0x83F3;

// Needs no vertex buffer: vertex IDs 0 to 3 give the corners (-1,-1), (3,-1), (-1,3) and (3,3).
// The first triangle of the strip already covers the whole -1 to 1 view, and clipping removes what
// sticks out.
const char* kVertexShader = R"(#version 300 es
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
})";
// Fragment centres lie at half coordinates, so the conversion to ivec2 turns 2.5 into texel 2.
// texelFetch skips filtering and wrapping, which would blend neighbours. The sampler is marked
// highp because GLSL ES gives sampler2D low precision by default, too little to rely on for exact
// bytes.
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform highp sampler2D image;
out vec4 colour;
void main() { colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0); })";

// Does not look at the compile status: a shader that failed to compile makes the link fail, and
// open() checks that.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Draws a compressed texture texel for texel into an RGBA8 framebuffer.
class GpuBlockDecoder {
public:
    // Must succeed before any other method is called, as those issue GL calls against the context
    // made current here. A false return covers a missing context as well as a failed link.
    bool open() {
        surface_ = GLSurface::create(GLSurface::Options{});
        if (!surface_ || !surface_->makeCurrent()) return false;
        program_ = glCreateProgram();
        glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        return linked == GL_TRUE;
    }

    // Asks for the count first to size the list, then fetches it. A driver that reports no formats
    // leaves the list empty and the answer false.
    bool supports(GLenum format) const {
        GLint count = 0;
        glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
        std::vector<GLint> formats(static_cast<size_t>(count));
        glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
        for (GLint f : formats) {
            if (static_cast<GLenum>(f) == format) return true;
        }
        return false;
    }

    // RGBA pixels of the width x height texture, top row first.
    std::vector<uint8_t> decode(GLenum format, const std::vector<uint8_t>& blocks, int width, int height) {
        // The caller passes dimensions rounded up to whole blocks, and the byte count must match
        // them exactly or GL rejects the upload.
        GLuint texture = 0, framebuffer = 0, target = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLsizei>(blocks.size()),
                               blocks.data());
        // The default minifying filter expects mipmaps. With only level 0 uploaded the texture
        // would be incomplete, and its texels could not be read.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL keeps an error until it is asked for, so the flag is read here, before the render
        // target's calls could add errors of their own.
        const bool uploaded = glGetError() == GL_NO_ERROR;

        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // Eight bits per channel let the sampled values be read back as bytes and compared with
        // the reference directly.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

        glViewport(0, 0, width, height);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        // Creating the target left it bound to this unit, so the compressed texture has to be
        // bound again; otherwise the draw would sample the very texture it renders into.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(program_, "image"), 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // texelFetch at the fragment's own coordinates keeps texture rows in order, so
        // the bottom-up read-back is already top row first.
        std::vector<uint8_t> pixels = surface_->readPixels(0, 0, width, height);

        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        glDeleteTextures(1, &target);
        // A refused upload still runs through the draw and the clean-up, so nothing leaks. The
        // empty result then fails the caller's size check.
        return uploaded ? pixels : std::vector<uint8_t>{};
    }

private:
    std::unique_ptr<GLSurface> surface_;
    GLuint program_ = 0;
};

// The target decides which blocks are produced and format tells the driver how to read them, so
// the two must describe the same block layout. Limits of 0 and 0.0 demand an exact match.
struct GpuCase {
    const char* fixture;
    TranscoderTarget target;
    GLenum format;
    int maxError;        // largest difference in any channel
    double meanError;    // average difference over all channels
};

// The slash is fine in printed output but not allowed in a test name, so these suites keep
// GoogleTest's numbered names.
std::ostream& operator<<(std::ostream& out, const GpuCase& c) { return out << c.fixture << "/" << traitsOf(c.target).name; }

class GpuDecodeTest : public ::testing::TestWithParam<GpuCase> {
protected:
    // Runs once for each instantiated suite, so all cases of Etc1s share one context and those of
    // Uastc another. On failure the pointer goes back to null, which is how the tests learn that
    // there is no usable GPU.
    static void SetUpTestSuite() {
        decoder_ = new GpuBlockDecoder;
        if (!decoder_->open()) {
            delete decoder_;
            decoder_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete decoder_;
        // Cleared so that the next suite cannot see a deleted decoder if its own set-up fails.
        decoder_ = nullptr;
    }
    static GpuBlockDecoder* decoder_;
};

GpuBlockDecoder* GpuDecodeTest::decoder_ = nullptr;

// The GPU's decoding of every level, against the reference's RGBA pixels (which our
// own RGBA output matches exactly).
TEST_P(GpuDecodeTest, DecodedLevelsStayCloseToTheReference) {
    const GpuCase& c = GetParam();
    // Has to come first, because the next check dereferences decoder_.
    KITE_REQUIRE_GPU(decoder_ != nullptr, "no OpenGL ES 3 context");
    KITE_REQUIRE_GPU(decoder_->supports(c.format), "the driver cannot sample " << traitsOf(c.target).name);

    const BasisFixture fixture = BasisFixture::load(c.fixture);
    const std::vector<uint8_t> expected = fixture.expectedPixels("RGBA32");
    Transcoder transcoder;
    ASSERT_TRUE(transcoder.start(fixture.restored.data(), fixture.restored.size())) << transcoder.error();

    // Start of the current level in the reference, which holds the levels one after another
    // without block padding. A 6 x 6 level takes 144 bytes there, although it decodes as 8 x 8 and
    // 256 bytes.
    size_t offset = 0;
    int worst = 0;
    double total = 0.0;
    size_t samples = 0;
    for (uint32_t level = 0; level < transcoder.levelCount(0); ++level) {
        ImageLevelInfo info;
        ASSERT_TRUE(transcoder.imageLevelInfo(0, level, info));
        std::vector<uint8_t> blocks(size_t{info.totalBlocks} * traitsOf(c.target).bytesPerUnit);
        ASSERT_TRUE(transcoder.transcodeImageLevel(0, level, c.target, blocks.data(), blocks.size())) << transcoder.error();
        // Whole blocks are drawn, padding included: a level of 5 x 3 pixels has 2 x 1 blocks and
        // becomes an 8 x 4 texture.
        const int width = static_cast<int>(info.blocksX * 4), height = static_cast<int>(info.blocksY * 4);
        const std::vector<uint8_t> decoded = decoder_->decode(c.format, blocks, width, height);
        ASSERT_EQ(decoded.size(), size_t(width) * height * 4) << "level " << level << " was refused by the driver";

        // Only the level's real pixels are compared; the padding in the last blocks has no
        // counterpart in the reference.
        for (uint32_t y = 0; y < info.originalHeight; ++y) {
            for (uint32_t x = 0; x < info.originalWidth; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    const int want = expected[offset + (size_t{y} * info.originalWidth + x) * 4 + ch];
                    // The two buffers have different row lengths. In a 6 x 6 level, pixel (1,1)
                    // starts at byte (6 + 1) * 4 = 28 of the reference level but at (8 + 1) * 4 =
                    // 36 of the decoded one.
                    const int got = decoded[(size_t{y} * width + x) * 4 + ch];
                    worst = std::max(worst, std::abs(want - got));
                    total += std::abs(want - got);
                    ++samples;
                }
            }
        }
        offset += size_t{info.originalWidth} * info.originalHeight * 4;
    }
    EXPECT_LE(worst, c.maxError);
    // The mean catches a small error spread over the picture, which the maximum alone would let
    // through. With no levels at all this would be 0.0 / 0, a NaN, and the comparison would fail
    // instead of passing unnoticed.
    EXPECT_LE(total / samples, c.meanError);
}

// ETC1S is a subset of ETC1, so the plain ETC1 case allows no error. Alpha counts as a fourth
// channel: if colour is exact, a mean of 0.2 lets alpha be off by 0.8 on average. Targets without
// alpha are paired with opaque files only, because the driver samples their alpha as 255.
INSTANTIATE_TEST_SUITE_P(
    Etc1s, GpuDecodeTest,
    ::testing::Values(GpuCase{"etc1s_opaque", TranscoderTarget::Etc1Rgb, kEtc2Rgb, 0, 0.0},
                      GpuCase{"etc1s_alpha_mips", TranscoderTarget::Etc2Rgba, kEtc2Rgba, 6, 0.2},
                      GpuCase{"etc1s_odd_mips", TranscoderTarget::Etc2Rgba, kEtc2Rgba, 6, 0.2},
                      GpuCase{"etc1s_opaque", TranscoderTarget::Astc4x4Rgba, kAstc4x4, 6, 0.5},
                      GpuCase{"etc1s_alpha_mips", TranscoderTarget::Astc4x4Rgba, kAstc4x4, 32, 1.5},
                      GpuCase{"etc1s_odd_mips", TranscoderTarget::Astc4x4Rgba, kAstc4x4, 32, 1.5},
                      GpuCase{"etc1s_opaque", TranscoderTarget::Bc7Rgba, kBptc, 8, 1.0},
                      GpuCase{"etc1s_alpha_mips", TranscoderTarget::Bc7Rgba, kBptc, 8, 1.0},
                      GpuCase{"etc1s_odd_mips", TranscoderTarget::Bc7Rgba, kBptc, 8, 1.0},
                      GpuCase{"etc1s_opaque", TranscoderTarget::Bc1Rgb, kDxt1, 8, 1.0},
                      GpuCase{"etc1s_alpha_mips", TranscoderTarget::Bc3Rgba, kDxt5, 16, 1.0}));

// UASTC becomes ASTC without loss (a driver may round the last bit its own way); the
// other formats are encoded from its pixels, and the all-modes picture holds noise and
// sharp three-colour blocks that four-colour formats cannot follow.
INSTANTIATE_TEST_SUITE_P(
    Uastc, GpuDecodeTest,
    ::testing::Values(GpuCase{"uastc_modes", TranscoderTarget::Astc4x4Rgba, kAstc4x4, 1, 0.01},
                      GpuCase{"uastc_alpha_mips", TranscoderTarget::Astc4x4Rgba, kAstc4x4, 1, 0.01},
                      GpuCase{"uastc_opaque", TranscoderTarget::Astc4x4Rgba, kAstc4x4, 1, 0.01},
                      GpuCase{"uastc_modes", TranscoderTarget::Bc7Rgba, kBptc, 120, 2.0},
                      GpuCase{"uastc_alpha_mips", TranscoderTarget::Bc7Rgba, kBptc, 50, 2.5},
                      GpuCase{"uastc_modes", TranscoderTarget::Etc2Rgba, kEtc2Rgba, 210, 9.5},
                      GpuCase{"uastc_alpha_mips", TranscoderTarget::Etc2Rgba, kEtc2Rgba, 80, 5.5},
                      GpuCase{"uastc_opaque", TranscoderTarget::Etc1Rgb, kEtc2Rgb, 20, 4.0},
                      GpuCase{"uastc_opaque", TranscoderTarget::Bc1Rgb, kDxt1, 24, 3.5},
                      GpuCase{"uastc_modes", TranscoderTarget::Bc3Rgba, kDxt5, 200, 6.5}));

}  // namespace
}  // namespace kite::basis
