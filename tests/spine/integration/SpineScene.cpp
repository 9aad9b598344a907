#include "SpineScene.h"

#include "tests/middleware/FakeScriptArrays.h"
#include "tests/text-and-canvas/label/LabelEffectSupport.h"
#include "tests/renderer/core/RendererTestSupport.h"
#include "tests/renderer/scene/SpriteScene.h"

#include "middleware/IOBuffer.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "spine/integration/AttachmentVertices.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Effect.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Pass.h"
#include "renderer/core/Technique.h"
#include "renderer/core/TechniqueParameter.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/RenderFlow.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/runtime/Skeleton.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kite {
namespace spinetest {

namespace {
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

const char* const kFragment = R"(
precision mediump float;
uniform sampler2D texture;
varying vec2 v_uv;
varying vec4 v_light;
void main() { gl_FragColor = texture2D(texture, v_uv) * v_light; }
)";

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
renderer::EffectVariant* makeSpineEffect(const std::string& program) {
    renderer::EffectVariant* variant = test::makeLabelEffect(program, "transparent");
    variant->getEffect()->getPasses().at(0)->setCullMode(0);
    return variant;
}
}  // namespace

void SpineScene::SetUp() {
    GfxTest::SetUp();
    middleware::test::FakeScriptArrays::install();
    target = std::make_unique<renderer::test::OffscreenTarget>(device, kSize, kSize);
    std::vector<renderer::ProgramLib::Template> templates(2);
    templates[0].name = "spine";
    templates[0].vert = kVertex;
    templates[0].frag = kFragment;
    templates[1].name = "spine-tint";
    templates[1].vert = kTintVertex;
    templates[1].frag = kTintFragment;
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    renderer::Texture::Options options;
    options.glInternalFormat = options.glFormat = 6408;
    options.images = {{white.data(), white.size()}};
    auto* defaultTexture = new renderer::Texture2D();
    defaultTexture->init(device, options);
    defaultTexture->autorelease();
    forward = new renderer::ForwardRenderer();
    forward->init(device, templates, defaultTexture);
    renderer::ForwardRenderer::setViewSizeSource([] { return Vec2(kSize, kSize); });
    auto* camera = new renderer::Camera();
    camera->setType(1);
    camera->setOrthoHeight(kSize / 2.0f);
    camera->setNear(1);
    camera->setFar(100);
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
    assembler->release();
    effect = makeSpineEffect("spine");
    tintEffect = makeSpineEffect("spine-tint");
    page = std::make_unique<PageTexture>(device, "page.png", 11);
    page2 = std::make_unique<PageTexture>(device, "page2.png", 12);
}

void SpineScene::TearDown() {
    if (skeleton != nullptr) skeleton->release();
    skeleton = nullptr;
    loaded.reset();
    page.reset();
    page2.reset();
    middleware::MiddlewareManager::destroyInstance();
    spine::SkeletonDataMgr::destroyInstance();
    nodes.reset();
    flow.reset();
    renderer::ForwardRenderer::setViewSizeSource(nullptr);
    forward->release();
    target.reset();
    GfxTest::TearDown();
}

spine::SkeletonAnimation* SpineScene::addSkeleton(const std::string& json, bool tint) {
    loaded = std::make_unique<LoadedSkeleton>(json, page->texture(), page2->texture());
    EXPECT_NE(loaded->data, nullptr) << loaded->error;
    if (loaded->data == nullptr) return nullptr;
    skeleton = new spine::SkeletonAnimation();
    skeleton->initWithSkeleton(new spine::Skeleton(loaded->data), true);
    skeleton->setUseTint(tint);
    skeleton->bindNodeProxy(node);
    skeleton->setEffect(tint ? tintEffect : effect);
    return skeleton;
}

void SpineScene::frame(float dt) {
    device->resetDrawCalls();
    flow->render(root, dt);
}

Rgba SpineScene::at(float x, float y) const {
    return target->pixel(static_cast<int>(std::floor(x + kSize / 2)), static_cast<int>(std::floor(y + kSize / 2)));
}

middleware::MeshBuffer* SpineScene::meshBuffer(bool tint) const {
    return middleware::MiddlewareManager::getInstance()->getMeshBuffer(tint ? 6 : 5);
}

void Filler::render(float) {
    middleware::MeshBuffer* buffer = middleware::MiddlewareManager::getInstance()->getMeshBuffer(5);
    fill(&buffer->getVB(), _vertexRoom, sizeof(spine::ColorVertex));
    fill(&buffer->getIB(), _indexRoom, sizeof(uint16_t));
}

void Filler::fill(middleware::IOBuffer* stream, size_t room, size_t unit) {
    if (room == SIZE_MAX) return;
    const size_t bytes = stream->getMaxSize() - room * unit;
    stream->checkSpace(bytes, true);
    stream->move(bytes);
}

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > 2) {
            std::ostringstream out;
            out << "(" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                << int(actual[3]) << ") is not near (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                << int(expected[2]) << ", " << int(expected[3]) << ")";
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace spinetest
}  // namespace kite
