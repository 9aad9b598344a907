/*
 * Draws small quads through the device and checks the pixels that arrive, so geometry, textures
 * and render state are judged by their result and not by the GL calls made. The fixture prepares a
 * cleared offscreen target and two programs; a test then describes the next draw, adjusts state,
 * calls draw and reads pixels back. A draw uses up its description, so a test that draws twice
 * describes buffers, program and render state afresh. Clip space from -1 to 1 spans 16 pixels,
 * which puts x = 0 between pixels 7 and 8.
 */
#include "GfxTestSupport.h"

#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

using Rgba = std::array<uint8_t, 4>;

// The three drawn colours are opaque and the clear colour is fully transparent, so a pixel that
// nothing touched differs from them in alpha as well.
const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kClear = {0, 0, 0, 0};

// Draws through the device into a 16 x 16 offscreen target; pixels are compared away
// from the edges of what was drawn.
class DeviceDrawingTest : public test::GfxTest {
protected:
    static constexpr int kSize = 16;

    // The base runs first because the rest needs its device. The viewport is set after the frame
    // buffer, since changing frame buffers makes the device forget the viewport. Depth 1.0 and
    // stencil 0 are the starting values the depth and stencil tests build on.
    void SetUp() override {
        test::GfxTest::SetUp();
        target = std::make_unique<test::OffscreenTarget>(device, kSize, kSize);
        device->setFrameBuffer(target->frameBuffer());
        device->setViewport(0, 0, kSize, kSize);
        const float transparent[4] = {0, 0, 0, 0};
        device->clear(DeviceGraphics::kClearColor | DeviceGraphics::kClearDepth | DeviceGraphics::kClearStencil,
                      transparent, 1.0, 0);
        colorProgram = test::makeProgram(device, test::kColorVertexShader, test::kColorFragmentShader);
        textureProgram = test::makeProgram(device, test::kColorVertexShader, test::kTextureFragmentShader);
    }
    // The target was made with the device, so it goes before the base class tears down.
    void TearDown() override {
        target.reset();
        test::GfxTest::TearDown();
    }

    // Size and count both come from the vector, so sizeof(test::Vertex) has to equal the 20 bytes
    // PosUvColor gives a vertex: six vertices make 120 bytes.
    VertexBuffer* buffer(const std::vector<test::Vertex>& vertices) {
        return VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, vertices.data(),
                                    vertices.size() * sizeof(test::Vertex), static_cast<uint32_t>(vertices.size()));
    }
    // The next draw's quad; state setters may follow before draw.
    void describe(const std::vector<test::Vertex>& vertices, float depth = 0, Program* program = nullptr) {
        device->setVertexBuffer(0, buffer(vertices));
        device->setProgram(program ? program : colorProgram);
        device->setUniform(hashName("u_depth"), depth);
    }
    // The options only point at the caller's pixels, which therefore have to outlive init. With
    // four bytes per texel, width * height * 4 bytes are expected. The texture is autoreleased, so
    // tests do not release it.
    Texture2D* texture(uint16_t width, uint16_t height, std::vector<uint8_t>& pixels, int8_t filter) {
        Texture::Options options;
        options.width = width;
        options.height = height;
        options.glFormat = options.glInternalFormat = GL_RGBA;
        options.minFilter = options.magFilter = filter;
        options.images = {{pixels.data(), pixels.size()}};
        auto* made = new Texture2D();
        made->init(device, options);
        made->autorelease();
        return made;
    }
    Rgba at(int x, int y) { return target->pixel(x, y); }
    // The vertices of a quad on the left half followed by those of one on the right half.
    template <typename MakeQuad>
    std::vector<test::Vertex> sideBySide(MakeQuad make, Rgba left, Rgba right) {
        // The left quad covers pixels 0 to 7 and the right one 8 to 15. Where the right one starts
        // in the list depends on make: at vertex 4 for test::quad, at vertex 6 for
        // test::quadTriangles.
        std::vector<test::Vertex> vertices = make(-1, -1, 0, 1, left, 0, 0, 1, 1);
        const std::vector<test::Vertex> second = make(0, -1, 1, 1, right, 0, 0, 1, 1);
        vertices.insert(vertices.end(), second.begin(), second.end());
        return vertices;
    }

    std::unique_ptr<test::OffscreenTarget> target;
    Program* colorProgram = nullptr;
    Program* textureProgram = nullptr;
};

TEST_F(DeviceDrawingTest, SolidQuad) {
    // Half the clip range in both directions covers pixels 4 to 11, so 5 and 10 lie inside and 1
    // and 14 outside.
    describe(test::quadTriangles(-0.5f, -0.5f, 0.5f, 0.5f, kRed));
    device->draw(0, 6);
    EXPECT_EQ(at(8, 8), kRed);
    EXPECT_EQ(at(5, 10), kRed);
    EXPECT_EQ(at(1, 1), kClear);
    EXPECT_EQ(at(14, 8), kClear);
}

// A 2 x 1 texture of texels 0 and 200 over the whole target, shifted so that pixel 8
// samples exactly between the texel centres and pixels 4 and 12 on them.
class TexturedQuad : public DeviceDrawingTest {
protected:
    void drawWith(int8_t filter) {
        pixels = {0, 0, 0, 255, 200, 200, 200, 255};
        Texture2D* t = texture(2, 1, pixels, filter);
        // Half a pixel in texture coordinates. Pixel x has its centre at (x + 0.5) / 16, and the
        // shift turns that into x / 16: pixel 4 samples 0.25, pixel 8 samples 0.5 and pixel 12
        // samples 0.75. On a texture two texels wide those are the first centre, the border and
        // the second centre.
        const float shift = 0.5f / kSize;
        describe(test::quadTriangles(-1, -1, 1, 1, kRed, -shift, 0, 1 - shift, 1), 0, textureProgram);
        device->setTexture(hashName("u_texture"), t, 0);
        device->draw(0, 6);
    }
    std::vector<uint8_t> pixels;
};

TEST_F(TexturedQuad, Nearest) {
    drawWith(Texture::kFilterNearest);
    EXPECT_EQ(at(4, 8), (Rgba{0, 0, 0, 255}));
    // Pixel 7 samples 7 / 16 = 0.4375, still in the first texel. Pixel 8 samples 0.5, which
    // already belongs to the second.
    EXPECT_EQ(at(7, 8), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(at(8, 8), (Rgba{200, 200, 200, 255}));
    EXPECT_EQ(at(12, 8), (Rgba{200, 200, 200, 255}));
}

TEST_F(TexturedQuad, Linear) {
    drawWith(Texture::kFilterLinear);
    EXPECT_EQ(at(4, 8), (Rgba{0, 0, 0, 255}));
    // Halfway between the centres both texels weigh the same: (0 + 200) / 2 = 100.
    EXPECT_EQ(at(8, 8), (Rgba{100, 100, 100, 255}));
    EXPECT_EQ(at(12, 8), (Rgba{200, 200, 200, 255}));
}

TEST_F(DeviceDrawingTest, BlendedQuad) {
    describe(test::quadTriangles(-1, -1, 1, 1, {100, 0, 0, 255}));
    device->draw(0, 6);
    describe(test::quadTriangles(-1, -1, 0, 1, {0, 50, 0, 128}));
    device->enableBlend();
    // Colour is added, alpha keeps the target's value. On the left this gives red 100 + 0, green 0
    // + 50 and alpha 255, with the source alpha of 128 ignored; the right half is not covered by
    // the second quad.
    device->setBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    device->draw(0, 6);
    EXPECT_EQ(at(4, 8), (Rgba{100, 50, 0, 255}));
    EXPECT_EQ(at(12, 8), (Rgba{100, 0, 0, 255}));
}

TEST_F(DeviceDrawingTest, DepthTestKeepsTheNearerQuad) {
    // The nearer quad is drawn first, so plain drawing order would leave red everywhere. Only a
    // depth value written by this draw and tested by the next keeps the left half green.
    describe(test::quadTriangles(-1, -1, 0, 1, kGreen), -0.5f);
    device->enableDepthTest();
    device->enableDepthWrite();
    device->draw(0, 6);
    describe(test::quadTriangles(-1, -1, 1, 1, kRed), 0.5f);
    device->enableDepthTest();
    device->enableDepthWrite();
    device->draw(0, 6);
    EXPECT_EQ(at(4, 8), kGreen);
    EXPECT_EQ(at(12, 8), kRed);
}

TEST_F(DeviceDrawingTest, StencilTestMasksTheSecondQuad) {
    describe(test::quadTriangles(0, -1, 1, 1, kGreen));
    device->enableStencilTest();
    // The right half passes unconditionally and writes 1 into the stencil buffer, while the left
    // half keeps the 0 from the clear.
    device->setStencilFunc(GL_ALWAYS, 1, 0xFF);
    device->setStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE, 0xFF);
    device->draw(0, 6);
    describe(test::quadTriangles(-1, -1, 1, 1, kBlue));
    device->enableStencilTest();
    // Passes where the stencil is not 1, so only the left half turns blue. The write mask of 0
    // leaves the stencil values alone.
    device->setStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    device->setStencilOp(GL_KEEP, GL_KEEP, GL_KEEP, 0x00);
    device->draw(0, 6);
    EXPECT_EQ(at(4, 8), kBlue);
    EXPECT_EQ(at(12, 8), kGreen);
}

TEST_F(DeviceDrawingTest, IndexRangeWithOffsetDrawsOnlyThatRange) {
    const std::vector<test::Vertex> vertices = sideBySide(&test::quad, kRed, kBlue);
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    IndexBuffer* buffer = IndexBuffer::create(device, GL_UNSIGNED_SHORT, GL_STATIC_DRAW, indices.data(),
                                              indices.size() * 2, static_cast<uint32_t>(indices.size()));
    describe(vertices);
    device->setIndexBuffer(buffer);
    // Both arguments count indices, not bytes or triangles. The range starts at the seventh index
    // and uses vertices 4 to 7, the right quad.
    device->draw(6, 6);
    EXPECT_EQ(at(4, 8), kClear);
    EXPECT_EQ(at(12, 8), kBlue);
}

TEST_F(DeviceDrawingTest, VertexOffsetOfTheStreamPicksTheVertices) {
    const std::vector<test::Vertex> vertices = sideBySide(&test::quadTriangles, kRed, kGreen);
    // The offset counts vertices, so the draw's vertices 0 to 5 are 6 to 11 of the buffer, the
    // right quad. The state is set by hand because describe binds the stream without an offset.
    device->setVertexBuffer(0, buffer(vertices), 6);
    device->setProgram(colorProgram);
    device->setUniform(hashName("u_depth"), 0.0f);
    device->draw(0, 6);
    EXPECT_EQ(at(4, 8), kClear);
    EXPECT_EQ(at(12, 8), kGreen);
}

TEST_F(DeviceDrawingTest, CulledBackFacesAreNotDrawnUnlessCullingIsOff) {
    std::vector<test::Vertex> clockwise = test::quadTriangles(-1, -1, 1, 1, kRed);
    // Swapping two corners of a triangle reverses its winding while it covers the same pixels. One
    // swap in either triangle turns the whole quad away from the viewer.
    std::swap(clockwise[1], clockwise[2]);
    std::swap(clockwise[4], clockwise[5]);
    describe(clockwise);
    device->draw(0, 6);
    EXPECT_EQ(at(8, 8), kClear);
    // The target still holds the clear colour after the culled draw, so red here can only come
    // from this one, with culling off.
    describe(clockwise);
    device->setCullMode(0);
    device->draw(0, 6);
    EXPECT_EQ(at(8, 8), kRed);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
