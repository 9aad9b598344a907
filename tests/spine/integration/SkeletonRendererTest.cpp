// The skeleton renderer's set-up and accessors: colours, held objects, the bounding box,
// the run-time region swap and initialisers given nothing to draw.
#include "SpineScene.h"

#include "middleware/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "tests/renderer/core/RendererTestSupport.h"

#include <gtest/gtest.h>

namespace kite {
namespace spinetest {
namespace {

using SkeletonRendererTest = SpineScene;

// A channel is stored as its byte over 255, so 128 reads back as 0.50196. The alpha starts at 1
// from setColor; once the node's opacity is 51 and a frame has run, it reads 51 / 255 = 0.2. The
// check comes after frame() because the node's opacity reaches the colour there.
TEST_F(SkeletonRendererTest, ColoursStoreTheirFractionsAndTheAlphaFollowsTheNode) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    skeleton->setColor(Color4B(255, 128, 0, 255));
    EXPECT_EQ(skeleton->getNodeColor().r, 1);
    EXPECT_NEAR(skeleton->getNodeColor().g, 0.50196f, 1e-5);
    EXPECT_EQ(skeleton->getNodeColor().b, 0);
    EXPECT_EQ(skeleton->getNodeColor().a, 1);
    nodes->setOpacity(node, 51);
    frame();
    EXPECT_NEAR(skeleton->getNodeColor().a, 0.2f, 1e-6);
}

TEST_F(SkeletonRendererTest, BindingTheSameNodeTwiceKeepsOneReference) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    // Counted relative to this point, since the test is not the only holder of the node. Binding
    // the node again must leave the count as it is, and binding null must give back exactly one
    // reference.
    const int held = node->referenceCount();
    skeleton->bindNodeProxy(node);
    EXPECT_EQ(node->referenceCount(), held);
    skeleton->bindNodeProxy(nullptr);
    EXPECT_EQ(node->referenceCount(), held - 1);
    EXPECT_EQ(skeleton->getDebugData(), nullptr);
}

TEST_F(SkeletonRendererTest, TheBoundingBoxCoversRegionsAndMeshesInSkeletonUnits) {
    struct Case {
        std::vector<SlotSpec> slots;
        Rect box;
    };
    SlotSpec clip{"clip"};
    // A clipping polygon 50 units wide that must add nothing: with no region or mesh beside it,
    // the box stays all zero.
    clip.clipPolygon = {0, 0, 50, 0, 50, 50};
    // The quad is 16 x 16 about its centre, so at (8, 8) it spans 0 to 16 both ways. The grid at
    // (-10, 30) spans -18 to -2 and 22 to 38, so the union starts at (-18, 0) and is 16 + 18 = 34
    // wide and 38 high.
    const Case cases[] = {{{{"quad", 8, 8}}, Rect(0, 0, 16, 16)},
                          {{{"quad", 8, 8}, {"grid", -10, 30}}, Rect(-18, 0, 34, 38)},
                          {{clip}, Rect(0, 0, 0, 0)}};
    for (const Case& c : cases) {
        ASSERT_NE(addSkeleton(skeletonJson(c.slots)), nullptr);
        const Rect box = skeleton->getBoundingBox();
        EXPECT_EQ(box, c.box) << box.x << ", " << box.y << ", " << box.width << ", " << box.height;
        // Released on each pass because addSkeleton overwrites both the pointer and the loaded
        // data the skeleton was built on; TearDown would release only the last one.
        skeleton->release();
        skeleton = nullptr;
    }
}

TEST_F(SkeletonRendererTest, UpdateRegionTakesTheRectanglesTurnIntoTheUVs) {
    struct Case {
        int degrees;
        float u2, v2;
    };
    // A 10 x 20 rectangle at (16, 8) of the 64 x 32 page; turned, it covers 20 x 10.
    const Case cases[] = {{0, 26.0f / 64, 28.0f / 32}, {90, 36.0f / 64, 18.0f / 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
        ASSERT_TRUE(skeleton->updateRegion("s0", page->texture(), Rect(16, 8, 10, 20), Size(12, 24), Vec2(1, 2),
                                           c.degrees));
        auto* region = dynamic_cast<spine::RegionAttachment*>(skeleton->findSlot("s0")->getAttachment());
        ASSERT_NE(region, nullptr);
        const spine::Vector<float>& uvs = region->getUVs();
        // The UVs are four u, v pairs. Taking their extremes checks the covered rectangle without
        // depending on which corner comes first; the minima start at 1 and the maxima at 0 so that
        // the corners replace them.
        float minU = 1, minV = 1, maxU = 0, maxV = 0;
        for (size_t i = 0; i < 8; i += 2) {
            minU = std::min(minU, uvs[i]);
            maxU = std::max(maxU, uvs[i]);
            minV = std::min(minV, uvs[i + 1]);
            maxV = std::max(maxV, uvs[i + 1]);
        }
        EXPECT_FLOAT_EQ(minU, 16.0f / 64);
        EXPECT_FLOAT_EQ(minV, 8.0f / 32);
        EXPECT_FLOAT_EQ(maxU, c.u2);
        EXPECT_FLOAT_EQ(maxV, c.v2);
        auto* vertices = static_cast<spine::AttachmentVertices*>(region->getRendererObject());
        EXPECT_EQ(vertices->getTexture(), page->texture());
        // The vertices used for drawing hold their own u values, so they must have been rewritten
        // along with the region's.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(vertices->getTriangles()->vertices[i].u, uvs[2 * i]);
        // The original width comes from the Size argument, 12, not from the 10 wide rectangle.
        EXPECT_EQ(region->getRegionOriginalWidth(), 12);
        skeleton->release();
        skeleton = nullptr;
    }
}

TEST_F(SkeletonRendererTest, UpdateRegionRefusesWhatItCannotSwap) {
    SlotSpec clip{"clip"};
    clip.clipPolygon = {0, 0, 50, 0, 50, 50};
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}, clip})), nullptr);
    const Rect rect(0, 0, 8, 8);
    EXPECT_FALSE(skeleton->updateRegion("nowhere", page->texture(), rect, Size(8, 8), Vec2(), 0));
    // The slot exists but holds the clipping attachment, which has no region to swap.
    EXPECT_FALSE(skeleton->updateRegion("s1", page->texture(), rect, Size(8, 8), Vec2(), 0));
    skeleton->findSlot("s0")->setAttachment(nullptr);
    EXPECT_FALSE(skeleton->updateRegion("s0", page->texture(), rect, Size(8, 8), Vec2(), 0));
    skeleton->setEffect(nullptr);
    EXPECT_FALSE(skeleton->updateRegion("s0", page->texture(), rect, Size(8, 8), Vec2(), 0));
}

TEST_F(SkeletonRendererTest, InitialisersWithNothingToReadLeaveTheRendererEmpty) {
    // Kept in a local rather than in the fixture's skeleton, so TearDown does not know of it and
    // the test releases it itself.
    auto* renderer = new spine::SkeletonAnimation();
    renderer::test::CapturedLog log;
    renderer->initWithJsonFile("/nonexistent/hero.json", "/nonexistent/hero.atlas");
    renderer->initWithBinaryFile("/nonexistent/hero.skel", "/nonexistent/hero.atlas");
    renderer->initWithSkeleton(nullptr);
    renderer->initWithUUID("nobody");
    EXPECT_EQ(renderer->getSkeleton(), nullptr);
    EXPECT_EQ(renderer->getState(), nullptr);
    // Four initialisers fail, so at least four lines are expected; more are allowed.
    EXPECT_GE(renderer::test::countLines(log.text(), "Spine: "), 4u);
    // With a node and an effect in place, the absent skeleton is what leaves the frame with
    // nothing to draw.
    renderer->bindNodeProxy(node);
    renderer->setEffect(effect);
    frame();
    EXPECT_EQ(assembler->getIACount(), 0u);
    renderer->release();
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
