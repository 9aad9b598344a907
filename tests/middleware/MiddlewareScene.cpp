/*
 * Sets up a small but complete rendering scene, so that a test can fill middleware meshes, draw a
 * frame and compare pixels. SetUp builds from the device upwards: the offscreen target, a forward
 * renderer with two shader programs, a camera, the render flow, and a node whose custom assembler
 * receives the drawing. A test then calls frame() and reads the result with at() and near().
 * TearDown destroys the middleware manager first and the device's own fixture last, since what
 * lies between was created on that device.
 */
#include "MiddlewareScene.h"

#include "tests/middleware/FakeScriptArrays.h"
#include "tests/renderer/core/RendererTestSupport.h"
#include "tests/text-and-canvas/label/LabelEffectSupport.h"

#include "middleware/MiddlewareManager.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Effect.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Technique.h"
#include "renderer/core/TechniqueParameter.h"
#include "renderer/scene/CustomAssembler.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kite {
namespace middleware {
namespace test {

namespace {
// Vertices are in the node's local space, because the world matrix is applied here. The attribute
// and uniform names are the link to the vertex data and to the renderer's matrices, so they cannot
// be renamed here alone.
const char* const kVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
varying vec2 v_uv;
varying vec4 v_light;
void main() {
    v_uv = a_uv0;
    v_light = a_color;
    gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0);
}
)";

// Over a white texel the output is exactly the vertex colour, which makes expected pixels easy to
// work out.
const char* const kFragment = R"(
precision mediump float;
uniform sampler2D texture;
varying vec2 v_uv;
varying vec4 v_light;
void main() { gl_FragColor = texture2D(texture, v_uv) * v_light; }
)";

// Differs from the plain vertex shader only in passing on a second vertex colour, a_color0, as the
// dark colour.
const char* const kTintVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
attribute vec4 a_color;
attribute vec4 a_color0;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
varying vec2 v_uv;
varying vec4 v_light;
varying vec4 v_dark;
void main() {
    v_uv = a_uv0;
    v_light = a_color;
    v_dark = a_color0;
    gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0);
}
)";

// Two-colour tinting: the light colour scales the texel, the dark colour fills what the
// texel leaves dark.
const char* const kTintFragment = R"(
precision mediump float;
uniform sampler2D texture;
varying vec2 v_uv;
varying vec4 v_light;
varying vec4 v_dark;
void main() {
    vec4 texel = texture2D(texture, v_uv);
    gl_FragColor.a = texel.a * v_light.a;
    gl_FragColor.rgb = ((texel.a - 1.0) * v_dark.a + 1.0 - texel.rgb) * v_dark.rgb + texel.rgb * v_light.rgb;
}
)";

// The label suite's one-pass effect with a "texture" property, drawn from both sides.
renderer::EffectVariant* makeMiddlewareEffect(const std::string& program) {
    // The program has to be the name of one of the templates that SetUp hands to the forward
    // renderer.
    renderer::EffectVariant* variant = kite::test::makeLabelEffect(program, "transparent");
    variant->getEffect()->getPasses().at(0)->setCullMode(0);
    return variant;
}
}  // namespace

void MiddlewareScene::SetUp() {
    // The base class comes first because everything below needs its device.
    GfxTest::SetUp();
    FakeScriptArrays::install();
    target = std::make_unique<renderer::test::OffscreenTarget>(device, kSize, kSize);
    std::vector<renderer::ProgramLib::Template> templates(2);
    templates[0].name = "middleware";
    templates[0].vert = kVertex;
    templates[0].frag = kFragment;
    templates[1].name = "middleware-tint";
    templates[1].vert = kTintVertex;
    templates[1].frag = kTintFragment;
    // 4 x 4 texels of 4 bytes make 64 bytes of opaque white. The options are given no size, so
    // their default width and height have to describe the same 4 x 4 image.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    renderer::Texture::Options options;
    options.glInternalFormat = options.glFormat = 6408;
    options.images = {{white.data(), white.size()}};
    auto* defaultTexture = new renderer::Texture2D();
    defaultTexture->init(device, options);
    // The reference from new goes to the autorelease pool, so TearDown has no release for this
    // texture.
    defaultTexture->autorelease();
    forward = new renderer::ForwardRenderer();
    forward->init(device, templates, defaultTexture);
    // The source is static and outlives the fixture, so TearDown has to clear it again.
    renderer::ForwardRenderer::setViewSizeSource([] { return Vec2(kSize, kSize); });
    auto* camera = new renderer::Camera();
    camera->setType(1);
    // Half the height in units: 32 above and 32 below the centre cover the 64 pixels, so one unit
    // is one pixel.
    camera->setOrthoHeight(kSize / 2.0f);
    camera->setNear(1);
    camera->setFar(100);
    // From z = 10 the plane z = 0 is 10 units away, well between the near distance 1 and the far
    // distance 100.
    camera->setNode(renderer::test::makeNode(Vec3(0, 0, 10)));
    camera->setFrameBuffer(target->frameBuffer());
    camera->setStages({"opaque", "transparent"});
    camera->setColor(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1);
    camera->setClearFlags(renderer::DeviceGraphics::kClearColor | renderer::DeviceGraphics::kClearDepth |
                          renderer::DeviceGraphics::kClearStencil);
    scene.addCamera(camera);
    camera->release();
    flow = std::make_unique<renderer::RenderFlow>(device, &scene, forward);
    nodes = std::make_unique<renderer::test::SpriteScene>();
    root = nodes->addNode(nodes->addUnit(4), "root");
    node = nodes->addRenderNode(root, 0, 0);
    assembler = new renderer::CustomAssembler();
    node->setAssembler(assembler);
    // From here on the node keeps the assembler alive and the member is only a borrowed pointer,
    // good as long as the node holds it.
    assembler->release();
    effect = makeMiddlewareEffect("middleware");
    tintEffect = makeMiddlewareEffect("middleware-tint");
}

void MiddlewareScene::TearDown() {
    // The manager goes while the device and the render flow still exist, because it owns the mesh
    // buffers used for drawing.
    MiddlewareManager::destroyInstance();
    nodes.reset();
    flow.reset();
    renderer::ForwardRenderer::setViewSizeSource(nullptr);
    // Released only after the flow, which was built with a pointer to it.
    forward->release();
    target.reset();
    GfxTest::TearDown();
}

void MiddlewareScene::frame(float dt) {
    // Starting the count at zero makes the number of draw calls read after frame() belong to that
    // frame alone.
    device->resetDrawCalls();
    flow->render(root, dt);
}

Rgba MiddlewareScene::at(float x, float y) const {
    // The origin is at the centre, so 32 is added: x = 0 reads column 32 and x = -0.5 reads column
    // 31. Flooring keeps a point just outside the edge from landing in column 0, as -32.5 gives -1
    // where a bare cast would give 0.
    return target->pixel(static_cast<int>(std::floor(x + kSize / 2)), static_cast<int>(std::floor(y + kSize / 2)));
}

MeshBuffer* MiddlewareScene::meshBuffer(int formatId) const {
    return MiddlewareManager::getInstance()->getMeshBuffer(formatId);
}

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected) {
    for (size_t i = 0; i < 4; ++i) {
        // The channels are widened to int so that the difference can be negative. Against 128, a
        // value of 130 passes and 131 fails.
        if (std::abs(int(actual[i]) - int(expected[i])) > 2) {
            std::ostringstream out;
            // Without the casts the bytes would be printed as characters.
            out << "(" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                << int(actual[3]) << ") is not near (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                << int(expected[2]) << ", " << int(expected[3]) << ")";
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
}  // namespace middleware
}  // namespace kite
