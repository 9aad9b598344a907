/*
 * Sets up a renderer, a camera and a set of small shader templates, and draws quads into an
 * offscreen target whose pixels tests read back. The target must exist before the camera, which
 * draws into its frame buffer, and the default texture before the renderer, which receives it in
 * init. A test then makes passes and an effect, adds models and calls render, which lists the
 * models in the scene and draws it. The fixture owns the models; the scene is handed their
 * addresses.
 */
#include "SceneFixture.h"

#include "renderer/core/Pass.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

#include <GLES3/gl3.h>

#include <cstdlib>

namespace kite {
namespace renderer {
namespace test {

namespace {

const char* const kPlacedVertex = R"(
attribute vec2 a_position;
attribute vec2 a_uv0;
uniform mat4 kt_matViewProj;
uniform mat4 kt_matWorld;
varying vec2 v_uv;
void main() {
    v_uv = a_uv0;
    gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0);
}
)";

// The light's matrix takes the place of the camera's, so the quad lands where the shadow map sees
// it.
const char* const kCasterVertex = R"(
attribute vec2 a_position;
uniform mat4 kt_shadow_map_lightViewProjMatrix;
uniform mat4 kt_matWorld;
void main() { gl_Position = kt_shadow_map_lightViewProjMatrix * kt_matWorld * vec4(a_position, 0.0, 1.0); }
)";

const char* const kUnlitFragment = R"(
precision mediump float;
uniform vec4 color;
void main() { gl_FragColor = color; }
)";

const char* const kTexturedFragment = R"(
precision mediump float;
uniform sampler2D mainTexture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(mainTexture, v_uv); }
)";

// The first branch is compiled only for two lights with type 2 for light 0 and shadow type 0 for
// light 1; any other set of defines paints magenta. The w of light 0's direction goes to alpha,
// and the w of light 1's position is added to all channels.
const char* const kLitFragment = R"(
precision mediump float;
uniform vec4 kt_lightColor[4];
uniform vec4 kt_lightDirection[4];
uniform vec4 kt_lightPositionAndRange[4];
void main() {
#if KT_NUM_LIGHTS == 2 && KT_LIGHT_0_TYPE == 2 && KT_SHADOW_1_TYPE == 0
    gl_FragColor = vec4(kt_lightColor[1].rgb, kt_lightDirection[0].w) + vec4(kt_lightPositionAndRange[1].w);
#else
    gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
#endif
}
)";

// Colour channels hold 0 to 1, so larger values are scaled down. With the camera at z = 10, red is
// 10 / 20 = 0.5, and a view translation of -10 gives the same 0.5 in alpha.
const char* const kBuiltinsFragment = R"(
precision mediump float;
uniform vec4 kt_cameraPos;
uniform vec4 kt_time;
uniform mat4 kt_matView;
void main() { gl_FragColor = vec4(kt_cameraPos.z / 20.0, kt_time.x, kt_time.z / 4.0, -kt_matView[3][2] / 20.0); }
)";

const char* const kCasterFragment = R"(
precision mediump float;
void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0); }
)";

const char* const kShadowedFragment = R"(
precision mediump float;
uniform sampler2D kt_shadow_map_0;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(kt_shadow_map_0, v_uv); }
)";

const char* const kCubedFragment = R"(
precision mediump float;
uniform samplerCube env;
void main() { gl_FragColor = textureCube(env, vec3(1.0, 0.0, 0.0)); }
)";

ProgramLib::Template makeTemplate(const char* name, const char* vert, const char* frag) {
    ProgramLib::Template made;
    made.name = name;
    made.vert = vert;
    made.frag = frag;
    return made;
}

}  // namespace

void SceneFixture::SetUp() {
    GfxTest::SetUp();
    target = std::make_unique<OffscreenTarget>(device, kSize, kSize);
    std::vector<uint8_t> green(4 * 4 * 4);
    // Setting the second and fourth byte of each texel gives 0, 255, 0, 255, which is opaque
    // green.
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    Texture::Options options;
    options.glInternalFormat = options.glFormat = GL_RGBA;
    options.images = {{green.data(), green.size()}};
    defaultTexture = new Texture2D();
    defaultTexture->init(device, options);
    // The pool gives up the reference from new, which is why TearDown does not release this
    // texture.
    defaultTexture->autorelease();

    std::vector<ProgramLib::Template> templates = {
        makeTemplate("unlit", kPlacedVertex, kUnlitFragment),
        makeTemplate("textured", kPlacedVertex, kTexturedFragment),
        makeTemplate("lit", kPlacedVertex, kLitFragment),
        makeTemplate("builtins", kPlacedVertex, kBuiltinsFragment),
        makeTemplate("caster", kCasterVertex, kCasterFragment),
        makeTemplate("shadowed", kPlacedVertex, kShadowedFragment),
        makeTemplate("cubed", kPlacedVertex, kCubedFragment),
    };
    renderer = new ForwardRenderer();
    renderer->init(device, templates, defaultTexture);
    ForwardRenderer::setViewSizeSource([] { return Vec2(kSize, kSize); });
    camera = addCamera();
    camera->setColor(0, 0, 0, 0);
}

void SceneFixture::TearDown() {
    // The view size source is static and would outlast this fixture, so it is taken back here.
    ForwardRenderer::setViewSizeSource(nullptr);
    models.clear();
    renderer->release();
    target.reset();
    GfxTest::TearDown();
}

// The near and far planes of 1 and 100, seen from z = 10, cover depths from 9 down to -90. A quad
// placed outside that range is not drawn.
Camera* SceneFixture::addCamera(int32_t priority) {
    auto* made = new Camera();
    made->setType(1);
    made->setOrthoHeight(1);
    made->setNear(1);
    made->setFar(100);
    made->setNode(makeNode(Vec3(0, 0, 10)));
    made->setFrameBuffer(target->frameBuffer());
    made->setStages({"opaque", "transparent"});
    made->setPriority(priority);
    scene.addCamera(made);
    // The scene keeps its own reference, so the returned pointer is borrowed and lasts as long as
    // the scene holds the camera.
    made->release();
    return made;
}

Model* SceneFixture::addModel(EffectBase* effect, float left, float bottom, float right, float top, float z) {
    // A deque does not move its elements when it grows at the end, so the pointers returned for
    // earlier models stay valid. A vector would break them.
    models.emplace_back();
    Model& model = models.back();
    const std::vector<Vertex> vertices = quadTriangles(left, bottom, right, top, {255, 255, 255, 255});
    InputAssembler ia;
    ia.setVertexBuffer(VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, vertices.data(),
                                            vertices.size() * sizeof(Vertex),
                                            static_cast<uint32_t>(vertices.size())));
    model.setInputAssembler(ia);
    Mat4 world;
    // The same depth goes to the world matrix and to the node, so that both describe one place.
    world.m[14] = z;
    model.setWorldMatrix(world);
    model.setNode(makeNode(Vec3(0, 0, z)));
    model.setEffect(effect);
    return &model;
}

Pass* SceneFixture::colorPass(const std::string& stage, float r, float g, float b, float a,
                              const std::string& program) {
    Pass* pass = makePass(program, stage);
    // The property carries the name of the color uniform in the unlit template.
    pass->setProperty("color", colorParameter("color", r, g, b, a));
    pass->setCullMode(0);
    return pass;
}

Pass* SceneFixture::blended(Pass* pass) {
    // Colour is mixed by source alpha, while alpha itself uses GL_ONE. Red at alpha 0.5 over the
    // cleared target gives 0.5 in both red and alpha; with GL_SRC_ALPHA the alpha would come out
    // as 0.25.
    pass->setBlend(true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                   GL_ONE_MINUS_SRC_ALPHA, 0xffffffffu);
    return pass;
}

void SceneFixture::render(float dt) {
    // The batcher hands the scene its models again every frame.
    for (Model& model : models) scene.addModel(&model);
    renderer->render(scene, dt);
}

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected) {
    for (size_t i = 0; i < 4; ++i) {
        // A difference of 2 passes and 3 fails. The slack absorbs rounding, such as 0.5 * 255 =
        // 127.5 being stored as 127 or 128.
        if (std::abs(int(actual[i]) - int(expected[i])) > 2) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                   << int(actual[3]) << "), expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ", " << int(expected[3]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
