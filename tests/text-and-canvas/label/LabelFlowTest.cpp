// A label drawn the way a frame draws it: its node in the node pool, the render flow
// walking the tree into the model batcher, the forward renderer drawing into an
// offscreen target through a camera that maps one unit to one pixel.
#include "LabelEffectSupport.h"
#include "LabelTestSupport.h"
#include "tests/renderer/core/RendererTestSupport.h"
#include "tests/renderer/scene/SpriteScene.h"

#include "renderer/core/Camera.h"
#include "renderer/core/Effect.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Scene.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/RenderFlow.h"
#include "text-and-canvas/label/LabelLayout.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <array>
#include <cmath>

namespace kite {
namespace {

// Label vertices arrive as flat x, y pairs; z is set to 0 and w to 1 so that the world matrix can
// translate them.
const char* const kLabelVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv0;
    v_color = a_color;
    gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0);
}
)";

// Coverage from the alpha atlas, colour from the vertices.
const char* const kLabelFragment = R"(
precision mediump float;
uniform sampler2D texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(texture, v_uv).a); }
)";

// Side of the square target in pixels. Half of it, 64, is the pixel of the world origin, which the
// tests add to turn layout units into pixels.
constexpr int kSize = 128;

// Owns a whole small renderer for each test. SetUp wires target, forward renderer, camera, flow
// and node tree together; drawLabel then lays out a text, fills the node's assembler and renders
// one frame, after which the tests read pixels back from the target.
class LabelFlowTest : public renderer::test::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        target = std::make_unique<renderer::test::OffscreenTarget>(device, kSize, kSize);
        renderer::ProgramLib::Template label;
        label.name = "label";
        label.vert = kLabelVertex;
        label.frag = kLabelFragment;
        renderer::Texture::Options options;
        // Sixteen texels of four bytes, all opaque white. The image entry below holds a raw
        // pointer into this vector, so the vector has to live until init has read it.
        std::vector<uint8_t> white(4 * 4 * 4, 255);
        options.glInternalFormat = options.glFormat = GL_RGBA;
        options.images = {{white.data(), white.size()}};
        defaultTexture = new renderer::Texture2D();
        defaultTexture->init(device, options);
        defaultTexture->autorelease();
        forward = new renderer::ForwardRenderer();
        std::vector<renderer::ProgramLib::Template> templates = {label};
        forward->init(device, templates, defaultTexture);
        // This source is static and outlives the fixture, so TearDown resets it.
        renderer::ForwardRenderer::setViewSizeSource([] { return Vec2(kSize, kSize); });
        // A half height of 64 shows 128 units across 128 pixels, which gives the one-to-one scale
        // the pixel checks rely on.
        addCamera(kSize / 2.0f);
        flow = std::make_unique<renderer::RenderFlow>(device, &scene, forward);
        nodes = std::make_unique<renderer::test::SpriteScene>();
        root = nodes->addNode(nodes->addUnit(4), "root");
        labelNode = nodes->addRenderNode(root, 0, 0);
        assembler = new renderer::CustomAssembler();
        labelNode->setAssembler(assembler);
        // The node's reference now keeps the assembler alive; the member is a plain pointer,
        // usable as long as the node holds it.
        assembler->release();
        // The stage has to be one of those the camera lists, or the label would not be drawn.
        effect = test::makeLabelEffect("label", "transparent");
        renderer::Pass* pass = effect->getEffect()->getPasses().at(0);
        // Colour is weighted by source alpha while alpha is added at full weight. Over a clear
        // target, white at alpha 0.5 therefore leaves 0.5 in all four channels, which is why the
        // ink test can compare red with alpha.
        pass->setBlend(true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                       GL_ONE_MINUS_SRC_ALPHA, 0xFFFFFFFF);
        pass->setCullMode(0);
        info.color = Color4B(255, 255, 255, 255);
    }
    void TearDown() override {
        // The layout goes first with its atlas pages and buffers. The flow was built on the
        // forward renderer and goes before it, and the base class, which set up the device, comes
        // last.
        layout.reset();
        nodes.reset();
        flow.reset();
        renderer::ForwardRenderer::setViewSizeSource(nullptr);
        forward->release();
        target.reset();
        GfxTest::TearDown();
    }
    // Orthographic, looking down -z from z = 10, halfHeight units above and below the centre.
    void addCamera(float halfHeight) {
        auto* camera = new renderer::Camera();
        camera->setType(1);
        camera->setOrthoHeight(halfHeight);
        // The camera stands at z = 10, so near 1 and far 100 cover z from 9 down to -90, with the
        // labels at z = 0 well inside.
        camera->setNear(1);
        camera->setFar(100);
        camera->setNode(renderer::test::makeNode(Vec3(0, 0, 10)));
        camera->setFrameBuffer(target->frameBuffer());
        camera->setStages({"opaque", "transparent"});
        // Cleared to zero alpha, so a pixel with alpha above zero must have been drawn.
        camera->setColor(0, 0, 0, 0);
        camera->setClearFlags(renderer::DeviceGraphics::kClearColor | renderer::DeviceGraphics::kClearDepth |
                              renderer::DeviceGraphics::kClearStencil);
        scene.addCamera(camera);
        camera->release();
    }
    // The assertion inside returns from this function only; the calling test carries on after it.
    void drawLabel(const std::string& text, float fontSize, float retinaSize = 0) {
        layout = std::make_unique<LabelLayout>();
        ASSERT_TRUE(layout->init(test::kSansPath, text, &info, fontSize, retinaSize));
        layout->fillAssembler(assembler, effect);
        // Reset right before rendering, so the count covers this one frame.
        device->resetDrawCalls();
        flow->render(root, 0.016f);
    }
    // The drawn quads' box in layout units.
    Rect quadBox() const {
        // Starting from inverted infinities lets the first quad set all four sides. Without a
        // drawable quad the result is not finite, so callers need a text with ink.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const TextLine& line : layout->getLines()) {
            for (const LetterQuad& q : line.letters) {
                // Blank characters such as spaces have empty quads, which would stretch the box
                // without leaving ink.
                if (q.rect.width <= 0 || q.rect.height <= 0) continue;
                x0 = std::min(x0, line.offset.x + q.rect.x);
                y0 = std::min(y0, line.offset.y + q.rect.y);
                x1 = std::max(x1, line.offset.x + q.rect.x + q.rect.width);
                y1 = std::max(y1, line.offset.y + q.rect.y + q.rect.height);
            }
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    bool inked(int x, int y) const { return target->pixel(x, y)[3] > 0; }

    std::unique_ptr<renderer::test::OffscreenTarget> target;
    renderer::Texture2D* defaultTexture = nullptr;
    renderer::ForwardRenderer* forward = nullptr;
    renderer::Scene scene;
    std::unique_ptr<renderer::RenderFlow> flow;
    std::unique_ptr<renderer::test::SpriteScene> nodes;
    renderer::NodeProxy* root = nullptr;
    renderer::NodeProxy* labelNode = nullptr;
    renderer::CustomAssembler* assembler = nullptr;
    renderer::EffectVariant* effect = nullptr;
    LabelLayoutInfo info = test::defaultLayoutInfo();
    std::unique_ptr<LabelLayout> layout;
};

TEST_F(LabelFlowTest, InkStaysInsideTheLabelsBox) {
    drawLabel("Kite", 24);
    EXPECT_EQ(device->getDrawCalls(), 1);
    const Rect box = quadBox();
    // One layout unit is one pixel and the node sits at the target's centre.
    const int left = int(std::floor(box.x + kSize / 2)), right = int(std::ceil(box.x + box.width + kSize / 2));
    // Rounding outwards keeps partly covered edge pixels inside the box: a left side at -20.3
    // lands at 43.7 and gives column 43.
    const int bottom = int(std::floor(box.y + kSize / 2)), top = int(std::ceil(box.y + box.height + kSize / 2));
    // Guards against a tiny box, with which the loop below would prove little.
    ASSERT_GT(right - left, 20);
    int inside = 0;
    std::array<uint8_t, 4> strongest{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inBox = x >= left && x < right && y >= bottom && y < top;
            const std::array<uint8_t, 4> rgba = target->pixel(x, y);
            if (inBox) {
                inside += rgba[3] > 0 ? 1 : 0;
                if (rgba[3] > strongest[3]) strongest = rgba;
            } else {
                ASSERT_EQ(rgba[3], 0) << "ink at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(inside, 50);
    // Stems are solid ink of the label's colour (white, blended onto the clear target).
    EXPECT_GT(strongest[3], 250);
    EXPECT_EQ(strongest[0], strongest[3]);
}

TEST_F(LabelFlowTest, MovingTheNodeMovesTheInk) {
    // Set before drawLabel, which renders at once. The target's centre at (64, 64) plus (30, -40)
    // puts the node at pixel (94, 24), the numbers used below.
    nodes->setPosition(labelNode, 30, -40);
    drawLabel("Kite", 24);
    const Rect box = quadBox();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inBox = x >= std::floor(box.x + 94) && x < std::ceil(box.x + box.width + 94) &&
                               y >= std::floor(box.y + 24) && y < std::ceil(box.y + box.height + 24);
            if (!inBox) {
                ASSERT_FALSE(inked(x, y)) << "ink at " << x << ", " << y;
            }
        }
    }
    // Ink has to be present as well, or an empty target would pass. The probe is three pixels
    // right of the box's left side, where the stem of the K is.
    EXPECT_TRUE(inked(int(box.x + 94) + 3, 24 + 2));
}

// Counts inked pixels inside one quad. Sides are cut towards zero before the centre is added, so a
// left side at -10.6 starts at -10, which is column 54. The quad must be unscaled and inside the
// target.
int inkIn(const renderer::test::OffscreenTarget& target, const Rect& quad, const Vec2& offset) {
    int count = 0;
    for (int y = int(quad.y + offset.y); y < int(quad.y + quad.height + offset.y); ++y) {
        for (int x = int(quad.x + offset.x); x < int(quad.x + quad.width + offset.x); ++x) {
            count += target.pixel(x + kSize / 2, y + kSize / 2)[3] > 0 ? 1 : 0;
        }
    }
    return count;
}

// The atlas is shared: once another label has filled its first page, a label with one
// character from each page draws twice, each from its own page.
TEST_F(LabelFlowTest, CharactersOnTwoAtlasPagesGiveTwoDraws) {
    // Stays in scope for the whole test, so its atlas remains alive for the second label to share.
    LabelLayout filler;
    ASSERT_TRUE(filler.init(test::kSansPath, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", &info, 300, 0));
    auto atlas = filler.getAtlas()->getFontAtlas();
    ASSERT_EQ(atlas->getOrLoadLetter('A', nullptr)->textureIndex, 0);
    ASSERT_EQ(atlas->getOrLoadLetter('Z', nullptr)->textureIndex, 1);
    // The retina size equals the filler's font size, and font and record are the same, so both
    // labels come to the same atlas. The quads are scaled down by 40 / 300.
    drawLabel("AZ", 40, 300);  // rasterised at 300, drawn at 40
    ASSERT_EQ(layout->getAtlas(), filler.getAtlas());
    EXPECT_EQ(assembler->getIACount(), 2u);
    EXPECT_EQ(device->getDrawCalls(), 2);
    const TextLine& line = layout->getLines()[0];
    const float s = layout->getShrinkScale();
    // The quads are compared with pixels without applying a shrink scale, which is right only when
    // it is 1.
    ASSERT_EQ(s, 1.0f);
    EXPECT_GT(inkIn(*target, line.letters[0].rect, line.offset), 20);
    EXPECT_GT(inkIn(*target, line.letters[1].rect, line.offset), 20);
}

}  // namespace
}  // namespace kite
