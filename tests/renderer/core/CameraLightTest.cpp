/*
 * Checks how cameras and lights turn their settings into a View (rectangle, clear values,
 * matrices) and how a light derives its uniforms and shadow map. Most tests need no graphics
 * device and pass the target size as plain numbers; the frame buffer and shadow map tests take a
 * device from the GfxTest fixture. Nodes are released by the test right after being handed over,
 * so the camera or light has to keep its own reference. Light values that depend on the node or
 * the shadow settings are read after update or extractView has run.
 */
#include "RendererTestSupport.h"

#include "foundation/math/Quaternion.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Light.h"
#include "renderer/core/View.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/Texture2D.h"

#include <gmock/gmock.h>

#include <cmath>

namespace kite {
namespace renderer {
namespace {

constexpr float kPi = 3.14159265358979f;

TEST(CameraTest, FreshCameraExtractsItsDefaults) {
    Camera camera;
    View view;
    camera.extractView(view, 200, 100);
    EXPECT_THAT(std::vector<float>(view.color, view.color + 4), ::testing::ElementsAre(0.2f, 0.3f, 0.47f, 1.0f));
    EXPECT_EQ(view.clearFlags, 3);
    EXPECT_EQ(view.cullingMask, 1);
    EXPECT_FLOAT_EQ(camera.getFov(), kPi / 4);
    EXPECT_FLOAT_EQ(camera.getNear(), 0.01f);
    EXPECT_FLOAT_EQ(camera.getFar(), 1000.0f);
    EXPECT_EQ(view.rect.w, 200);
    EXPECT_EQ(view.rect.h, 100);
}

TEST(CameraTest, ClearDepthKeepsItsFraction) {
    Camera camera;
    // A fraction is used on purpose: a clear depth that passed through an integer would come back
    // as 0.
    camera.setDepth(0.5f);
    View view;
    camera.extractView(view, 10, 10);
    EXPECT_FLOAT_EQ(view.depth, 0.5f);
}

TEST(CameraTest, OrthographicProjectionSpansTheAspect) {
    Camera camera;
    camera.setType(1);
    camera.setNear(1);
    camera.setFar(100);
    // The default half height of 10 is widened by the aspect 200 / 100 = 2 to a half width of 20.
    // The matrix scales by 2 / span, hence 2 / 40 for x and 2 / 20 for y.
    camera.calcMatrices(200, 100);
    const Mat4& projection = camera.getProjectionMatrix();
    EXPECT_FLOAT_EQ(projection.m[0], 2.0f / 40.0f);  // x from -20 to 20
    EXPECT_FLOAT_EQ(projection.m[5], 2.0f / 20.0f);  // y from -10 to 10
}

TEST(CameraTest, ScreenAndWorldConversionsMeetOnTheAxis) {
    Camera camera;
    auto* node = new test::FakeNode(Vec3(0, 0, 10));
    camera.setNode(node);
    node->release();
    // The viewport is the right half: x runs from 100 to 200 and y from 0 to 100. The world origin
    // lies on the camera's axis, so it lands in the middle, at (150, 50).
    camera.setRect(0.5f, 0, 0.5f, 1);
    Vec3 screen;
    camera.worldToScreen(screen, Vec3(0, 0, 0), 200, 100);
    EXPECT_FLOAT_EQ(screen.x, 150);
    EXPECT_FLOAT_EQ(screen.y, 50);
    Vec3 world;
    // Screen depth 0 is the near plane, so the point comes back 0.01 in front of the camera at z
    // 10, not at the origin.
    camera.screenToWorld(world, Vec3(150, 50, 0), 200, 100);
    EXPECT_NEAR(world.x, 0, 1e-4);
    EXPECT_NEAR(world.z, 10 - 0.01f, 1e-3);
}

TEST(CameraTest, WorldMatrixWithoutANodePlacesTheCamera) {
    Camera camera;
    Mat4 world;
    Mat4::createTranslation(Vec3(3, 0, 5), &world);
    // The turn must leave the translation alone. The position read back from the view is then
    // still (3, 0, 5), which would fail if the inversion ignored the rotation.
    world.rotate(Quaternion(0, 0.7071068f, 0, 0.7071068f));  // a quarter turn about y
    camera.setWorldMatrix(world);
    View view;
    camera.extractView(view, 10, 10);
    Vec3 position;
    view.getPosition(position);
    EXPECT_NEAR(position.x, 3, 1e-4);
    EXPECT_NEAR(position.z, 5, 1e-4);
}

class CameraTargetTest : public test::GfxTest {};

TEST_F(CameraTargetTest, FrameBufferSizeWinsOverTheViewSize) {
    auto* frameBuffer = new FrameBuffer();
    frameBuffer->init(device, 512, 256);
    Camera camera;
    camera.setFrameBuffer(frameBuffer);
    // One reference is the test's, the other the camera's.
    EXPECT_EQ(frameBuffer->referenceCount(), 2);
    // The right half of 512 x 256 starts at x 256 and is 256 wide. Had the 10 x 10 passed to
    // extractView been used, both would be 5.
    camera.setRect(0.5f, 0, 0.5f, 1);
    View view;
    camera.extractView(view, 10, 10);
    EXPECT_EQ(view.rect.x, 256);
    EXPECT_EQ(view.rect.y, 0);
    EXPECT_EQ(view.rect.w, 256);
    EXPECT_EQ(view.rect.h, 256);
    EXPECT_EQ(view.frameBuffer, frameBuffer);
    camera.setFrameBuffer(nullptr);
    frameBuffer->release();
}

TEST(LightTest, SpotUniformsFollowAngleAndExponent) {
    Light light;
    // The uniform holds the cosine of half the angle, so the default angle is pi / 3; below, pi /
    // 2 gives cos(pi / 4).
    EXPECT_NEAR(light.getSpotAngleUniform()[0], std::cos(kPi / 6), 1e-6);
    EXPECT_EQ(light.getSpotAngleUniform()[1], 1.0f);
    light.setSpotAngle(kPi / 2);
    light.setSpotExp(3);
    EXPECT_NEAR(light.getSpotAngleUniform()[0], std::cos(kPi / 4), 1e-6);
    EXPECT_EQ(light.getSpotAngleUniform()[1], 3.0f);
    light.setColor(1, 0.5f, 0);
    light.setIntensity(2);
    // Green 0.5 times intensity 2 gives 1.
    EXPECT_EQ(light.getColorUniform().y, 1.0f);
}

TEST(LightTest, DirectionalLightsAnswerUnitShadowDepths) {
    Light light;
    light.setShadowMinDepth(5);
    light.setShadowMaxDepth(50);
    // A new light is directional and answers 1 for both depths. The stored 5 and 50 are not lost:
    // they show as soon as the type changes.
    EXPECT_EQ(light.getShadowMinDepth(), 1);
    EXPECT_EQ(light.getShadowMaxDepth(), 1);
    light.setType(Light::SPOT);
    EXPECT_EQ(light.getShadowMinDepth(), 5);
    EXPECT_EQ(light.getShadowMaxDepth(), 50);
}

TEST(LightTest, UpdateTakesDirectionAndPositionFromTheNode) {
    Light light;
    auto* node = new test::FakeNode();
    Mat4 world;
    Mat4::createTranslation(Vec3(1, 2, 3), &world);
    world.rotate(Quaternion(0, 0.7071068f, 0, 0.7071068f));  // -z turns to -x
    node->setWorld(world);
    light.setNode(node);
    node->release();
    // No shadow type has been set, so update gets by without a device here.
    light.update(nullptr);
    EXPECT_NEAR(light.getDirectionUniform().x, -1, 1e-5);
    EXPECT_NEAR(light.getDirectionUniform().z, 0, 1e-5);
    EXPECT_EQ(light.getPositionUniform().z, 3);
}

TEST(LightTest, ExtractViewByType) {
    Light light;
    light.setShadowResolution(256);
    View view;
    // A marker: the point light must set up the rest of the view but leave this matrix entry
    // untouched, and must do so without a warning.
    view.matView.m[1] = 42;
    light.setType(Light::POINT);
    test::CapturedLog quiet;
    light.extractView(view, {"shadowcast"});
    EXPECT_EQ(quiet.text(), "");
    EXPECT_EQ(view.matView.m[1], 42);
    EXPECT_EQ(view.shadowLight, &light);
    EXPECT_EQ(view.rect.w, 256);
    // -1 has every bit set, so the shadow view filters out no model by its mask.
    EXPECT_EQ(view.cullingMask, -1);
    EXPECT_THAT(view.stages, ::testing::ElementsAre("shadowcast"));

    light.setType(7);
    test::CapturedLog log;
    light.extractView(view, {});
    EXPECT_EQ(log.text(), "W/renderer (167): Shadow of this light type is not supported\n");

    light.setType(Light::DIRECTIONAL);
    light.setShadowFrustumSize(20);
    light.extractView(view, {});
    EXPECT_FLOAT_EQ(view.matProj.m[0], 2.0f / 20.0f);
    EXPECT_EQ(light.getViewProjMatrix(), view.matViewProj);
}

class ShadowMapTest : public test::GfxTest {};

TEST_F(ShadowMapTest, MapIsKeptWhileItsSizeHoldsAndFreedWhenShadowsStop) {
    Light light;
    light.setShadowType(1);
    light.setShadowResolution(512);
    light.update(device);
    Texture2D* map = light.getShadowMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getWidth(), 512);
    EXPECT_EQ(map->getHeight(), 512);
    EXPECT_EQ(light.getShadowFrameBuffer()->getWidth(), 512);
    light.update(device);
    EXPECT_EQ(light.getShadowMap(), map);
    light.setShadowResolution(128);
    light.update(device);
    ASSERT_NE(light.getShadowMap(), nullptr);
    // The size is compared rather than the pointer, since a new map could be given the address of
    // the freed one.
    EXPECT_EQ(light.getShadowMap()->getWidth(), 128);
    light.setShadowType(0);
    // Changing the shadow type alone frees nothing; the map and its frame buffer go at the next
    // update.
    light.update(device);
    EXPECT_EQ(light.getShadowMap(), nullptr);
    EXPECT_EQ(light.getShadowFrameBuffer(), nullptr);
}

}  // namespace
}  // namespace renderer
}  // namespace kite
