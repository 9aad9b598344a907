// Nested masks: the stencil words of each stage and depth, the limit of 8 levels, and
// pixels of masks drawn through the render flow.
#include "FlowFixture.h"

#include "../core/RendererTestSupport.h"
#include "renderer/core/Effect.h"
#include "renderer/core/Model.h"
#include "renderer/core/Pass.h"
#include "renderer/scene/MaskAssembler.h"
#include "renderer/scene/SimpleSprite2D.h"
#include "renderer/scene/StencilManager.h"

#include <GLES3/gl3.h>

namespace kite {
namespace renderer {
namespace test {
namespace {

const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlack = {0, 0, 0, 0};

struct StageCase {
    const char* name;
    // The order matters: the first entry gets stencil bit 1, the next bit 2, then 4, up to 128 for
    // the eighth.
    std::vector<bool> masks;  // inverted flag of each open level, outermost first
    StencilManager::Stage stage;
    StencilState expected;
};

class StencilStateTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(StencilStateTest, StageAndDepthGiveTheStencilWords) {
    StencilManager stencil;
    // Opens all the levels first and then enters the stage, so CLEAR and ENTER_LEVEL concern the
    // innermost level alone, while ENABLED concerns all that are open.
    for (bool inverted : GetParam().masks) stencil.pushMask(inverted);
    if (GetParam().stage == StencilManager::CLEAR) stencil.clear();
    if (GetParam().stage == StencilManager::ENTER_LEVEL) stencil.enterLevel();
    if (GetParam().stage == StencilManager::ENABLED) stencil.enableMask();
    StencilState state;
    ASSERT_TRUE(stencil.currentState(&state));
    const StencilState& e = GetParam().expected;
    EXPECT_EQ(state.func, e.func);
    EXPECT_EQ(state.ref, e.ref);
    EXPECT_EQ(state.mask, e.mask);
    EXPECT_EQ(state.failOp, e.failOp);
    EXPECT_EQ(state.zFailOp, e.zFailOp);
    EXPECT_EQ(state.zPassOp, e.zPassOp);
    EXPECT_EQ(state.writeMask, e.writeMask);
}

// Each level owns one bit. With two levels enabled a pixel must have both, so reference and mask
// are 1 + 2 = 3, and the write mask is the newest bit, 2. Clearing and entering use GL_NEVER: the
// test always fails, so the fail operation writes the bit and no colour is drawn. A normal mask
// clears its bit to zero and sets it on entering; an inverted one does the reverse, so the enabled
// test is the same for both.
INSTANTIATE_TEST_SUITE_P(
    Masks, StencilStateTest,
    ::testing::Values(
        StageCase{"OneMaskEnabled", {false}, StencilManager::ENABLED, {GL_EQUAL, 1, 1, GL_KEEP, GL_KEEP, GL_KEEP, 1}},
        StageCase{"TwoMasksEnabled", {false, true}, StencilManager::ENABLED,
                  {GL_EQUAL, 3, 3, GL_KEEP, GL_KEEP, GL_KEEP, 2}},
        StageCase{"ClearNormal", {false}, StencilManager::CLEAR, {GL_NEVER, 1, 1, GL_ZERO, GL_KEEP, GL_KEEP, 1}},
        StageCase{"ClearInverted", {false, true}, StencilManager::CLEAR,
                  {GL_NEVER, 2, 2, GL_REPLACE, GL_KEEP, GL_KEEP, 2}},
        StageCase{"EnterNormal", {false}, StencilManager::ENTER_LEVEL,
                  {GL_NEVER, 1, 1, GL_REPLACE, GL_KEEP, GL_KEEP, 1}},
        StageCase{"EnterInverted", {true}, StencilManager::ENTER_LEVEL, {GL_NEVER, 1, 1, GL_ZERO, GL_KEEP, GL_KEEP, 1}},
        StageCase{"EighthLevel", std::vector<bool>(8, false), StencilManager::ENABLED,
                  {GL_EQUAL, 255, 255, GL_KEEP, GL_KEEP, GL_KEEP, 128}}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.name; });

TEST(StencilManagerTest, NinthLevelIsRefusedWithALogLineAndEmptyExitIsLogged) {
    StencilManager stencil;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(stencil.pushMask(false));
    // Captured after the eight good pushes, so the log holds just what the refused push and the
    // exits write.
    CapturedLog log;
    EXPECT_FALSE(stencil.pushMask(false));
    // The refused push must leave the depth at 8, or the exits below would no longer match the
    // pushes and the stage would not end as DISABLED.
    EXPECT_EQ(stencil.getDepth(), 8u);
    for (int i = 0; i < 8; ++i) stencil.exitMask();
    EXPECT_EQ(stencil.getStage(), StencilManager::DISABLED);
    stencil.exitMask();
    EXPECT_NE(log.text().find("StencilManager:pushMask _maxLevel:8 is out of range"), std::string::npos);
    EXPECT_NE(log.text().find("StencilManager:exitMask _maskStack:0 size is 0"), std::string::npos);
}

TEST(StencilManagerTest, BatchesKeepTheirOwnStencilStateAndTheSharedEffectIsLeftAlone) {
    AutoreleasePool pool("stencil");
    StencilManager stencil;
    Effect* effect = makeEffect({makePass("unlit", "transparent")});
    Pass* shared = effect->getPasses().at(0);
    EXPECT_EQ(stencil.handleEffect(effect), effect);  // no mask, no stencil wanted

    stencil.pushMask(false);
    stencil.enableMask();
    EffectBase* depthOne = stencil.handleEffect(effect);
    stencil.pushMask(false);
    stencil.enableMask();
    EffectBase* depthTwo = stencil.handleEffect(effect);
    ASSERT_NE(depthOne, effect);
    ASSERT_NE(depthTwo, depthOne);
    // Read after the second effect was made: the first still holds 1 while the second holds 3.
    // Batches are drawn after the walk, so a state shared between depths would give the earlier
    // batch the later reference.
    EXPECT_EQ(depthOne->getPasses().at(0)->getState(Pass::STENCIL_REF_FRONT), 1);
    EXPECT_EQ(depthTwo->getPasses().at(0)->getState(Pass::STENCIL_REF_FRONT), 3);
    EXPECT_FALSE(shared->isStateSet(Pass::STENCIL_TEST));
    EXPECT_EQ(depthOne->getPasses().at(0)->getProgramName(), "unlit");

    stencil.reset();
    // The opposite case: the effect itself wants the stencil, but no mask is open. The batch gets
    // a variant with the test off and the shared pass keeps its own setting.
    shared->setStencilTest(1);
    EffectBase* off = stencil.handleEffect(effect);
    ASSERT_NE(off, effect);
    EXPECT_EQ(off->getPasses().at(0)->getState(Pass::STENCIL_TEST), 0);
    EXPECT_EQ(shared->getState(Pass::STENCIL_TEST), 1);
}

// Nodes made here stand at the origin, so rectangles read as scene coordinates under an unmoved
// root, and a coordinate c falls on pixel (c + 1) * 16.
class MaskPixelTest : public FlowFixture {
protected:
    // A mask node under parent whose own quad is the stencil shape.
    NodeProxy* addMask(NodeProxy* parent, float left, float bottom, float right, float top, bool inverted = false) {
        NodeProxy* node = sprites->addRenderNode(parent, 0, 0);
        sprites->dirty(node) |= NodeFlags::POST_RENDER;
        auto* mask = sprites->addSprite<MaskAssembler>(node, solid(0, 0, 1), left, bottom, right, top);
        mask->setImageStencil(true);
        mask->setMaskInverted(inverted);
        // As script does: the clear geometry covers the screen, so the level starts from
        // a known bit whatever the camera cleared the stencil to.
        mask->setClearSubHandle(sprites->addSprite<SimpleSprite2D>(nullptr, solid(0, 0, 0), -1, -1, 1, 1));
        return node;
    }
    void addQuad(NodeProxy* parent, EffectBase* effect, float left, float bottom, float right, float top) {
        sprites->addSprite<SimpleSprite2D>(sprites->addRenderNode(parent, 0, 0), effect, left, bottom, right, top);
    }
};

// The outer mask keeps x below 0.5, pixels 0 to 24, and the inner one y above -0.5, pixels 8 to
// 32. The red quad covers the whole view, so what is missing from it was cut by the masks.
TEST_F(MaskPixelTest, NestedMasksClipToTheirIntersection) {
    NodeProxy* outer = addMask(root, -1, -1, 0.5f, 1);
    NodeProxy* inner = addMask(outer, -1, -0.5f, 1, 1);
    addQuad(inner, solid(1, 0, 0), -1, -1, 1, 1);
    frame();
    EXPECT_TRUE(near(at(8, 24), kRed));
    EXPECT_TRUE(near(at(20, 12), kRed));
    EXPECT_TRUE(near(at(28, 24), kBlack));  // outside the outer mask
    EXPECT_TRUE(near(at(8, 4), kBlack));    // outside the inner mask
    EXPECT_TRUE(near(at(28, 4), kBlack));
    // Each mask opened in the frame was closed again; a level left open would clip whatever is
    // drawn next.
    EXPECT_EQ(StencilManager::getInstance()->getStage(), StencilManager::DISABLED);
}

TEST_F(MaskPixelTest, InvertedMaskDrawsOutsideItsShape) {
    // The shape covers the left half, pixels 0 to 16, so the red must appear at 24 and not at 8.
    NodeProxy* mask = addMask(root, -1, -1, 0, 1, true);
    addQuad(mask, solid(1, 0, 0), -1, -1, 1, 1);
    frame();
    EXPECT_TRUE(near(at(8, 16), kBlack));
    EXPECT_TRUE(near(at(24, 16), kRed));
}

// One effect inside the mask and after it: the batch inside stays clipped, the one
// after it does not, although both were drawn after the whole tree was walked.
TEST_F(MaskPixelTest, SameEffectInsideAndOutsideAMaskKeepsEachBatchsStencil) {
    EffectBase* red = solid(1, 0, 0);
    NodeProxy* mask = addMask(root, -1, -1, 0, 1);
    addQuad(mask, red, -1, -1, 1, 1);
    // Fills the lower right quarter, which the mask hides from the first quad. Red at (24, 8) can
    // come only from this quad, and black at (24, 24) shows the first one is still clipped.
    addQuad(root, red, 0, -1, 1, 0);
    frame();
    EXPECT_TRUE(near(at(8, 24), kRed));
    EXPECT_TRUE(near(at(8, 8), kRed));
    EXPECT_TRUE(near(at(24, 8), kRed));    // after the mask: not clipped
    EXPECT_TRUE(near(at(24, 24), kBlack));  // inside the mask: clipped
}

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
