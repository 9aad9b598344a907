/*
 * Checks the bookkeeping of Scene and Model without drawing: the references they hold, the order
 * of cameras and what a reset changes. Objects made with new start with one reference that belongs
 * to the test, so the expected counts are that one plus those of the holders.
 */
#include "RendererTestSupport.h"

#include "renderer/core/Camera.h"
#include "renderer/core/DrawItem.h"
#include "renderer/core/Model.h"
#include "renderer/core/Scene.h"

#include <gtest/gtest.h>

namespace kite {
namespace renderer {
namespace {

TEST(SceneTest, ACameraAddedTwiceIsListedTwiceAndRemovedOnceAtATime) {
    auto* camera = new Camera();
    auto* other = new Camera();
    {
        Scene scene;
        scene.addCamera(camera);
        scene.addCamera(other);
        scene.addCamera(camera);
        EXPECT_EQ(camera->referenceCount(), 3);
        // The first matching entry goes, so camera, other, camera becomes other, camera.
        scene.removeCamera(camera);
        ASSERT_EQ(scene.getCameraCount(), 2u);
        EXPECT_EQ(scene.getCamera(0), other);
        EXPECT_EQ(scene.getCamera(1), camera);
        EXPECT_EQ(scene.getCamera(2), nullptr);
        scene.setDebugCamera(other);
        // One reference is the test's own, one comes from the camera list and one from the debug
        // camera slot.
        EXPECT_EQ(other->referenceCount(), 3);
    }
    EXPECT_EQ(camera->referenceCount(), 1);
    EXPECT_EQ(other->referenceCount(), 1);
    camera->release();
    other->release();
}

TEST(SceneTest, CamerasSortByPriority) {
    Scene scene;
    for (int priority : {2, 0, 1}) {
        auto* camera = new Camera();
        camera->setPriority(priority);
        scene.addCamera(camera);
        camera->release();
    }
    scene.sortCameras();
    // Lower priorities come first, so 2, 0, 1 ends up as 0, 1, 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.getCamera(i)->getPriority(), i);
}

TEST(SceneTest, ResetMakesEveryModelVisibleAndRemoveModelsEmptiesTheList) {
    Scene scene;
    Model a, b;
    a.setCullingMask(2);
    b.setCullingMask(0);
    scene.addModel(&a);
    scene.addModel(&b);
    scene.reset();
    // The mask -1 has all bits set, so it shares a bit with any non-zero mask.
    EXPECT_EQ(a.getCullingMask(), -1);
    EXPECT_EQ(b.getCullingMask(), -1);
    scene.removeModels();
    EXPECT_TRUE(scene.getModels().empty());
}

TEST(SceneTest, DynamicModelsFillDrawItemsWithoutGeometry) {
    Model model;
    DrawItem item;
    model.fillDrawItem(item);
    EXPECT_EQ(item.model, &model);
    EXPECT_EQ(item.ia, &model.getInputAssembler());
    model.setDynamicIA(true);
    model.fillDrawItem(item);
    // A dynamic model clears the pointer that the earlier fill left in the item.
    EXPECT_EQ(item.ia, nullptr);
}

TEST(SceneTest, ModelsHoldTheirNodeUntilReset) {
    auto* node = new test::FakeNode();
    Model model;
    model.setNode(node);
    model.setNode(node);
    // Setting the same node twice must not add a second reference.
    EXPECT_EQ(node->referenceCount(), 2);
    model.reset();
    EXPECT_EQ(model.getNode(), nullptr);
    EXPECT_EQ(node->referenceCount(), 1);
    node->release();
}

}  // namespace
}  // namespace renderer
}  // namespace kite
