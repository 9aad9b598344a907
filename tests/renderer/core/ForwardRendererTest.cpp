/*
 * Renders small scenes and judges the result by pixels read back with at(), by the renderer's
 * light lists and defines, or by recorded GL calls. The fixture brings the renderer, a scene and a
 * first camera; a test adds models, lights and further cameras, then calls render. Quads are given
 * in coordinates from -1 to 1 over a 32 pixel square, so x 0 falls between pixels 15 and 16. A
 * pass's stage decides which views draw it, and the shadow tests rely on the light's view being
 * drawn before the camera's.
 */
#include "SceneFixture.h"

#include "renderer/core/Effect.h"
#include "renderer/core/Light.h"
#include "renderer/core/Pass.h"
#include "renderer/core/View.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/GLCallRecorder.h"
#include "renderer/gfx/Texture2D.h"

#include <GLES3/gl3.h>
#include <gmock/gmock.h>

#include <cmath>

namespace kite {
namespace renderer {
namespace {

using test::Rgba;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const Rgba kRed = {255, 0, 0, 255};
const Rgba kGreen = {0, 255, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
// What a pixel reads where the fixture's camera cleared and no model drew; zero alpha sets it
// apart from opaque black.
const Rgba kNothing = {0, 0, 0, 0};

class ForwardRendererTest : public test::SceneFixture {
protected:
    Light* addLight(int32_t type, int32_t shadowType = 0) {
        auto* light = new Light();
        light->setType(type);
        light->setShadowType(shadowType);
        light->setNode(test::makeNode(Vec3(0, 0, 10)));
        scene.addLight(light);
        // The scene holds its own reference, so the returned pointer stays good as long as the
        // light is in the scene.
        light->release();
        return light;
    }
    // Every call makes a new effect, but the passes share one program name, so effects differing
    // in colour alone can share a program.
    Effect* solid(float r, float g, float b, const std::string& stage = "opaque") {
        return test::makeEffect({colorPass(stage, r, g, b, 1)});
    }
};

TEST_F(ForwardRendererTest, OpaqueModelIsPlacedByTheBuiltinMatrices) {
    addModel(solid(1, 0, 0), -0.5f, -0.5f, 0.5f, 0.5f, 0)->setWorldMatrix([] {
        Mat4 world;
        // Entry 12 is the x translation. The quad moves from -0.5..0.5 to 0..1, that is from
        // pixels 8..24 to 16..32, with y staying at 8..24. Pixel 10 would be red without the
        // matrix, and pixel row 2 is outside either way.
        world.m[12] = 0.5f;  // the right half of the quad's room
        return world;
    }());
    render();
    EXPECT_TRUE(test::near(at(24, 16), kRed));
    EXPECT_TRUE(test::near(at(10, 16), kNothing));
    EXPECT_TRUE(test::near(at(24, 2), kNothing));
}

TEST_F(ForwardRendererTest, CameraViewportAndClearFlags) {
    camera->setColor(0, 0, 1, 1);
    auto* overlay = addCamera(1);
    // Without clearing, the overlay keeps what the first camera left in the frame.
    overlay->setClearFlags(0);
    overlay->setRect(0.5f, 0, 0.5f, 1);
    overlay->setStages({"transparent"});
    addModel(solid(0, 1, 0, "transparent"), -1, -1, 1, 1);
    render();
    // The first camera clears blue and draws the green model over everything; the overlay
    // draws it again, into its right half only.
    EXPECT_TRUE(test::near(at(4, 16), kGreen));
    camera->setStages({"opaque"});
    render();
    EXPECT_TRUE(test::near(at(4, 16), kBlue));    // cleared, nothing drawn
    EXPECT_TRUE(test::near(at(28, 16), kGreen));  // the overlay's viewport, not cleared again
}

TEST_F(ForwardRendererTest, CamerasDrawInPriorityOrder) {
    auto* later = addCamera(5);
    // It must not clear, or it would wipe the first camera's red instead of drawing over it.
    later->setClearFlags(0);
    later->setStages({"transparent"});
    // The lower priority draws first: 1 before 5.
    camera->setPriority(1);
    camera->setStages({"opaque"});
    addModel(solid(1, 0, 0, "opaque"), -1, -1, 1, 1);
    addModel(solid(0, 1, 0, "transparent"), -1, -1, 1, 1);
    render();
    EXPECT_TRUE(test::near(at(16, 16), kGreen));
    later->setPriority(0);  // now it draws first and the opaque camera clears it away
    render();
    EXPECT_TRUE(test::near(at(16, 16), kRed));
}

TEST_F(ForwardRendererTest, CullingMaskOfTheCamera) {
    // The camera's mask lacks bit 2, so the left model is skipped. The mask -1 has every bit and
    // matches whatever bit the camera has.
    addModel(solid(1, 0, 0), -1, -1, 0, 1)->setCullingMask(2);
    addModel(solid(0, 1, 0), 0, -1, 1, 1)->setCullingMask(-1);
    render();
    EXPECT_TRUE(test::near(at(8, 16), kNothing));
    EXPECT_TRUE(test::near(at(24, 16), kGreen));
}

TEST_F(ForwardRendererTest, OpaquePassesDrawInOrder) {
    Pass* second = colorPass("opaque", 0, 1, 0, 1);
    // Additive blending shows both the order and that both passes ran: red plus green is yellow.
    // The other way round, the unblended red would replace the green.
    second->setBlend(true, GL_FUNC_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_ONE, GL_ONE, 0);
    addModel(test::makeEffect({colorPass("opaque", 1, 0, 0, 1), second}), -1, -1, 1, 1);
    render();
    EXPECT_TRUE(test::near(at(16, 16), {255, 255, 0, 255}));
}

TEST_F(ForwardRendererTest, TransparentItemsDrawBackToFront) {
    // Listed near first; drawn far first.
    addModel(test::makeEffect({blended(colorPass("transparent", 0, 1, 0, 0.5f))}), -1, -1, 1, 1, 1);
    // The red item is farther away, so it draws first and leaves 128 red. The green one then
    // halves that to 64 and adds 128 green, and alpha reaches 0.5 + 0.5 * 0.5 = 0.75, or 191. In
    // list order red and green would be swapped.
    addModel(test::makeEffect({blended(colorPass("transparent", 1, 0, 0, 0.5f))}), -1, -1, 1, 1, -1);
    render();
    const Rgba pixel = at(16, 16);
    EXPECT_TRUE(test::near(pixel, {64, 128, 0, 191})) << int(pixel[0]) << " " << int(pixel[1]);
}

TEST_F(ForwardRendererTest, TransparentItemsWithMorePassesDrawFirst) {
    // By depth alone the red item at z -1 would draw first and end up the weaker colour. The pass
    // count outranks depth: two green passes reach 0.75, then red halves that to about 0.38 and
    // brings 0.5 of its own.
    addModel(test::makeEffect({blended(colorPass("transparent", 1, 0, 0, 0.5f))}), -1, -1, 1, 1, -1);
    addModel(test::makeEffect({blended(colorPass("transparent", 0, 1, 0, 0.5f)),
                               blended(colorPass("transparent", 0, 1, 0, 0.5f))}),
             -1, -1, 1, 1, 1);
    render();
    const Rgba pixel = at(16, 16);
    EXPECT_GT(pixel[0], pixel[1]);  // the red one-pass item came last
}

// Past 16 items the sort no longer runs as an insertion sort, so only a real tie-break keeps
// the order. Each item is a strip from the left edge, narrower than the one before: in
// batch order every item shows in its own column, out of order a wider one covers it.
TEST_F(ForwardRendererTest, ManyTransparentItemsAtOneDepthKeepTheirOrder) {
    constexpr int kItems = 20;
    constexpr float kStep = 0.1f;  // 1.6 pixels
    for (int i = 0; i < kItems; ++i) {
        // The item number is coded in the red channel in steps of 12, which any mix-up would show;
        // the largest, 19 * 12 = 228, still fits a byte.
        const float red = static_cast<float>(i * 12) / 255.0f;
        addModel(test::makeEffect({blended(colorPass("transparent", red, 1, 0, 1))}), -1, -1, 1 - i * kStep, 1);
    }
    render();
    // For item 1 the right edge is at 32 - 1.6 = 30.4 and the column is floor(31 - 1.6) = 29. Its
    // centre, 29.5, is inside item 1 but beyond item 2, which ends at 28.8.
    for (int i = 0; i < kItems; ++i) {
        // The pixel column just inside item i's right edge and outside item i + 1.
        const int column = static_cast<int>(std::floor(kSize - 1 - 1.6f * i));
        const Rgba expected = {static_cast<uint8_t>(i * 12), 255, 0, 255};
        EXPECT_TRUE(test::near(at(column, 16), expected)) << "item " << i << " at column " << column;
    }
}

TEST_F(ForwardRendererTest, ViewsDrawOnlyTheirOwnStages) {
    camera->setStages({"transparent"});
    addModel(solid(1, 0, 0, "opaque"), -1, -1, 0, 1);
    addModel(solid(0, 1, 0, "transparent"), 0, -1, 1, 1);
    render();
    EXPECT_TRUE(test::near(at(8, 16), kNothing));
    EXPECT_TRUE(test::near(at(24, 16), kGreen));
}

TEST_F(ForwardRendererTest, UntexturedPropertyDrawsWithTheDefaultTexture) {
    Pass* pass = test::makePass("textured", "opaque");
    // The parameter has a type but no texture, so the renderer must supply one for the sampler and
    // still draw.
    pass->setProperty("mainTexture", Technique::Parameter("mainTexture", Technique::Parameter::Type::TEXTURE_2D));
    addModel(test::makeEffect({pass}), -1, -1, 1, 1);
    render();
    EXPECT_TRUE(test::near(at(16, 16), kGreen));
}

TEST_F(ForwardRendererTest, ATextureHandedOverWithoutANameReachesItsUniform) {
    std::vector<uint8_t> red(4 * 4 * 4);
    // Sets the first and last byte of each four-byte pixel, red and alpha, giving opaque red.
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    Texture::Options options;
    options.glInternalFormat = options.glFormat = GL_RGBA;
    // The options point into the vector, so it has to outlive init.
    options.images = {{red.data(), red.size()}};
    auto* texture = new Texture2D();
    texture->init(device, options);
    Pass* pass = test::makePass("textured", "opaque");
    // Script hands a texture object over by itself: the parameter has no name of its own.
    pass->setProperty("mainTexture", Technique::Parameter("", Technique::Parameter::Type::TEXTURE_2D, texture));
    // The pass's parameter keeps the texture alive until the draw.
    texture->release();
    addModel(test::makeEffect({pass}), -1, -1, 1, 1);
    render();
    EXPECT_TRUE(test::near(at(16, 16), kRed));
}

TEST_F(ForwardRendererTest, CubePropertyWithoutTextureIsReported) {
    Pass* pass = test::makePass("cubed", "opaque");
    pass->setProperty("env", Technique::Parameter("env", Technique::Parameter::Type::TEXTURE_CUBE));
    addModel(test::makeEffect({pass}), -1, -1, 1, 1);
    test::CapturedLog log;
    render();
    EXPECT_THAT(log.text(), HasSubstr("W/renderer (225): Failed to set technique property env, value not found\n"));
}

TEST_F(ForwardRendererTest, OneProgramPerNameAndDefinesAcrossModelsAndFrames) {
    Effect* effect = solid(1, 0, 0);
    addModel(effect, -1, -1, 0, 1);
    addModel(solid(0, 1, 0), 0, -1, 1, 1);
    // Recording starts before the first frame, so the very first link is counted.
    GLCallRecorder recorder;
    render();
    render();
    EXPECT_EQ(recorder.countNamed("LinkProgram"), 1u);
    // New defines call for a new program. The other model keeps using the first one, so the count
    // rises by exactly one.
    effect->define("VARIANT", Value(1));
    render();
    EXPECT_EQ(recorder.countNamed("LinkProgram"), 2u);
}

TEST_F(ForwardRendererTest, BuiltinCameraAndTimeUniforms) {
    Pass* pass = test::makePass("builtins", "opaque");
    addModel(test::makeEffect({pass}), -1, -1, 1, 1);
    render(0.25f);
    render(0.25f);
    // camera z 10 / 20, total time 0.5, two frames / 4, the view matrix moves z by -10.
    EXPECT_TRUE(test::near(at(16, 16), {128, 128, 128, 128}));
    // Drawing a single camera directly must not advance the clock: the total time stays 0.5 and
    // the frame count 2.
    renderer->renderCamera(camera, scene);
    EXPECT_EQ(renderer->getTime()[0], 0.5f);
    EXPECT_EQ(renderer->getTime()[2], 2.0f);
}

TEST_F(ForwardRendererTest, LightUniformsAndDefinesReachTheShader) {
    Light* spot = addLight(Light::SPOT);
    spot->setSpotAngle(3.14159265f / 2);  // cos(pi/4) in the direction's w
    Light* directional = addLight(Light::DIRECTIONAL);
    directional->setColor(0, 1, 0);
    directional->setIntensity(0.5f);
    directional->setRange(0);
    addModel(test::makeEffect({test::makePass("lit", "opaque")}), -1, -1, 1, 1);
    render();
    EXPECT_EQ(renderer->getDefinesKey(), "200020");
    EXPECT_THAT(renderer->getLights().data(), ElementsAre(spot, directional));
    // Green 1 times intensity 0.5 gives 128, and cos(pi / 4) = 0.707 gives 180 in alpha.
    EXPECT_TRUE(test::near(at(16, 16), {0, 128, 0, 180}));
}

TEST_F(ForwardRendererTest, AtMostFourLightsAreCountedWhileEveryIndexIsDefined) {
    for (int i = 0; i < 5; ++i) addLight(Light::POINT);
    render();
    // The count stops at 4, while the fifth light, index 4, still gets its type define.
    EXPECT_EQ(renderer->getDefines().at("KT_NUM_LIGHTS").toInt(), 4);
    EXPECT_EQ(renderer->getDefines().at("KT_LIGHT_4_TYPE").toInt(), 1);
    EXPECT_EQ(renderer->getLightCount(), 5u);
    while (scene.getLightCount() > 0) scene.removeLight(scene.getLight(0));
    render();
    EXPECT_EQ(renderer->getLightCount(), 0u);
    EXPECT_EQ(renderer->getDefines().at("KT_NUM_LIGHTS").toInt(), 4);  // kept from the last frame with lights
}

TEST_F(ForwardRendererTest, ShadowCastersAreCollectedMostRecentFirst) {
    Light* a = addLight(Light::DIRECTIONAL, 1);
    Light* plain = addLight(Light::POINT);
    Light* b = addLight(Light::DIRECTIONAL, 1);
    Light* c = addLight(Light::SPOT, 1);
    for (Light* light : {a, b, c}) light->setShadowResolution(16);
    render();
    // Three lights cast, but the shadow list ends up with two. In the full list the casters stand
    // in front, the latest first, and the plain light comes last although it was added second.
    EXPECT_THAT(renderer->getShadowLights().data(), ElementsAre(b, a));
    EXPECT_THAT(renderer->getLights().data(), ElementsAre(c, b, a, plain));
    // The light missing from the shadow list has a map as well.
    for (Light* light : {a, b, c}) EXPECT_NE(light->getShadowMap(), nullptr);
    EXPECT_EQ(renderer->getDefinesKey(), "21010110" "42");
}

// Sets up a casting light and a receiver at z -1 that fills the view. Light and camera look from
// the same place over the same square, so a caster's shadow falls on the very pixels the caster
// would cover.
class ShadowTest : public ForwardRendererTest {
protected:
    void SetUp() override {
        // The base fixture has to come first, as it creates the scene and the camera used below.
        ForwardRendererTest::SetUp();
        light = addLight(Light::DIRECTIONAL, 1);
        light->setShadowResolution(kSize);
        light->setShadowFrustumSize(2);  // the camera's own square
        light->setShadowMinDepth(1);
        // Light and camera stand at z 10, so casters at distance 10 and the receiver at 11 both
        // lie inside the range 1 to 100.
        light->setShadowMaxDepth(100);
        camera->setStages({"opaque"});
        Pass* receiver = test::makePass("shadowed", "opaque");
        // Without culling the quad draws whichever way it faces; the casters do the same.
        receiver->setCullMode(0);
        addModel(test::makeEffect({receiver}), -1, -1, 1, 1, -1);
    }
    // The pass belongs to the shadow stage alone, so the camera, which lists just the opaque
    // stage, shows the caster's shadow but not the caster. The define decides whether it casts.
    Effect* caster(bool casting) {
        Pass* pass = test::makePass("caster", "shadowcast");
        pass->setCullMode(0);
        pass->define("KT_CASTING_SHADOW", Value(casting));
        return test::makeEffect({pass});
    }

    // Borrowed: the scene holds the reference.
    Light* light = nullptr;
};

TEST_F(ShadowTest, CastersDrawIntoTheShadowMapThatReceiversSample) {
    addModel(caster(true), -1, -1, 0, 1, 0);
    addModel(caster(false), 0, -1, 1, 1, 0);
    render();
    EXPECT_TRUE(test::near(at(8, 16), {0, 0, 0, 255}));       // in the shadow of the caster
    EXPECT_TRUE(test::near(at(24, 16), {255, 255, 255, 255}));  // that caster is not casting
    Texture2D* map = light->getShadowMap();
    // A second frame must reuse the map and give the same shadow again.
    render();
    EXPECT_EQ(light->getShadowMap(), map);
    EXPECT_TRUE(test::near(at(8, 16), {0, 0, 0, 255}));
}

TEST_F(ShadowTest, ACameraListingTheShadowStageDrawsNoCasters) {
    // Caster passes are left to the lights' views even if a camera names their stage. The
    // receiver's stage is no longer listed either, so the blue clear colour is all that remains.
    camera->setStages({"shadowcast"});
    camera->setColor(0, 0, 1, 1);
    addModel(caster(true), -1, -1, 1, 1, 0);
    render();
    EXPECT_TRUE(test::near(at(16, 16), kBlue));
}

}  // namespace
}  // namespace renderer
}  // namespace kite
