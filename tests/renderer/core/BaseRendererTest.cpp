/*
 * Checks how the base renderer hands a scene's items to the stages of a view, and how its item
 * pool grows. The fixture registers a recording callback for two stages, and a test then adds
 * models, picks the view's stages and reads back what each callback received. Clearing is checked
 * on the pixels of the render target, and warnings through the captured log. The pool test stands
 * apart and needs no device.
 */
#include "SceneFixture.h"

#include "renderer/core/BaseRenderer.h"
#include "renderer/core/Effect.h"
#include "renderer/core/ItemPool.h"
#include "renderer/core/Pass.h"
#include "renderer/core/View.h"
#include "renderer/gfx/DeviceGraphics.h"

#include <gmock/gmock.h>

namespace kite {
namespace renderer {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records which items each stage callback was handed.
class StageRecordingTest : public test::SceneFixture {
protected:
    // One entry for each callback call, with one inner list of passes for each item. The passes
    // are compared by address.
    struct Seen {
        std::string stage;
        std::vector<std::vector<Pass*>> passes;
    };

    // The device and the target come from the base fixture, so its set-up has to run first.
    void SetUp() override {
        test::SceneFixture::SetUp();
        base = new BaseRenderer();
        std::vector<ProgramLib::Template> none;
        base->init(device, none);
        for (const char* stage : {"opaque", "transparent"}) {
            // The stage name is captured by value because the callback runs long after the loop
            // has ended.
            base->addStageCallback(stage, [this, stage](const View&, std::vector<BaseRenderer::StageItem>& items) {
                Seen entry{stage, {}};
                for (const auto& item : items) entry.passes.push_back(item.passes);
                seen.push_back(entry);
            });
        }
        view.frameBuffer = target->frameBuffer();
        view.rect = {0, 0, kSize, kSize};
    }
    // The renderer was set up with the fixture's device, so it is released before the fixture is
    // taken down.
    void TearDown() override {
        base->release();
        test::SceneFixture::TearDown();
    }
    // Adds the models only for one rendering and takes them out again, so a test may render
    // several times without having them in the scene twice.
    void renderView() {
        for (Model& model : models) scene.addModel(&model);
        base->renderView(view, scene);
        scene.removeModels();
    }

    BaseRenderer* base = nullptr;
    View view;
    std::vector<Seen> seen;
};

TEST_F(StageRecordingTest, EachStageGetsTheItemsWithItsOwnPasses) {
    Pass* opaque = test::makePass("unlit", "opaque");
    Pass* transparent = test::makePass("unlit", "transparent");
    Pass* secondOpaque = test::makePass("unlit", "opaque");
    addModel(test::makeEffect({opaque, transparent, secondOpaque}), -1, -1, 1, 1);
    // Callbacks run in the order of this list, not in the order of registration. A name without a
    // callback is passed over, which leaves two records for three stages.
    view.stages = {"transparent", "unregistered", "opaque"};
    renderView();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].stage, "transparent");
    EXPECT_THAT(seen[0].passes, ElementsAre(ElementsAre(transparent)));
    EXPECT_EQ(seen[1].stage, "opaque");
    EXPECT_THAT(seen[1].passes, ElementsAre(ElementsAre(opaque, secondOpaque)));
}

TEST_F(StageRecordingTest, CullingMaskDecidesWhichModelsAViewSees) {
    Pass* pass = test::makePass("unlit", "opaque");
    Effect* effect = test::makeEffect({pass});
    // A model is seen when its mask shares a bit with the view's mask of 4. 2 & 4 is 0, so the
    // first is left out; -1 has every bit set and 1 | 4 contains the 4, so two items remain.
    addModel(effect, -1, -1, 1, 1)->setCullingMask(2);
    addModel(effect, -1, -1, 1, 1)->setCullingMask(-1);
    addModel(effect, -1, -1, 1, 1)->setCullingMask(1 | 4);
    view.stages = {"opaque"};
    view.cullingMask = 4;
    renderView();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].passes.size(), 2u);
}

TEST_F(StageRecordingTest, AStageWithoutItemsStillCallsItsCallbackAndTheFirstRegistrationStays) {
    bool replaced = false;
    // The name is already taken from the set-up, so this second callback is ignored and the
    // recording one keeps running.
    base->addStageCallback("opaque", [&](const View&, std::vector<BaseRenderer::StageItem>&) { replaced = true; });
    view.stages = {"opaque"};
    renderView();
    EXPECT_FALSE(replaced);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].passes.empty());
}

TEST_F(StageRecordingTest, ViewClearsItsTargetWithItsValues) {
    // Clearing does not depend on the stages: an empty list still clears the target.
    view.stages = {};
    view.color[0] = 1;
    view.color[1] = view.color[2] = 0;
    view.color[3] = 1;
    view.clearFlags = DeviceGraphics::kClearColor;
    renderView();
    EXPECT_TRUE(test::near(at(5, 5), {255, 0, 0, 255}));
    // Clears only depth this time, so the red of the first rendering must still be there.
    view.clearFlags = DeviceGraphics::kClearDepth;
    renderView();
    EXPECT_TRUE(test::near(at(5, 5), {255, 0, 0, 255}));  // colour kept
}

TEST_F(StageRecordingTest, TextureUnitsBeyondTheDeviceAreReportedOnce) {
    const int32_t units = device->getCapacity().maxTextureUints;
    test::CapturedLog log;
    // Asks for one unit more than the device has. The last call still returns its index, equal to
    // the limit, and it alone logs the warning.
    for (int32_t i = 0; i <= units; ++i) EXPECT_EQ(base->nextTextureUnit(), i);
    EXPECT_EQ(test::countLines(log.text(), "W/renderer (376): Trying to use"), 1u);
    EXPECT_THAT(log.text(), HasSubstr("Trying to use " + std::to_string(units) + " texture uints while this GPU only supports " +
                                      std::to_string(units)));
}

TEST(ItemPoolTest, GrowsByDoublingAndReportsUnusedIndices) {
    int made = 0;
    ItemPool<int> pool([&] { return new int(made++); }, 2);
    EXPECT_EQ(*pool.add(), 0);
    EXPECT_EQ(*pool.add(), 1);
    EXPECT_EQ(*pool.add(), 2);
    // The pool starts with two objects. The third request doubles it to four at once, so one more
    // has been made than handed out.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(pool.getLength(), 3u);
    pool.reset();
    // Reset only sets the length back: the first object is handed out again and no new one is
    // made.
    EXPECT_EQ(*pool.add(), 0);
    test::CapturedLog log;
    // The object at index 1 still exists, but after the reset only one is in use, so the index
    // counts as out of range and gives null with a warning.
    EXPECT_EQ(pool.getData(1), nullptr);
    EXPECT_EQ(log.text(), "W/renderer (66): Failed to get data 1, index not found.\n");
}

}  // namespace
}  // namespace renderer
}  // namespace kite
