// Nodes hung on bones follow them; vertex effect delegates hold one effect at a time.
#include "SpineScene.h"

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/RealTimeAttachUtil.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/VertexEffectDelegate.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SwirlVertexEffect.h"

#include <gtest/gtest.h>

namespace kite {
namespace spinetest {
namespace {

class AttachUtilTest : public SpineScene {
protected:
    // The name is what counts: nodes are found by bone name along a chain of parents that mirrors
    // the skeleton's.
    renderer::NodeProxy* child(renderer::NodeProxy* parent, const std::string& name) {
        renderer::NodeProxy* made = nodes->addRenderNode(parent, 0, 0);
        made->setName(name);
        return made;
    }
    // Elements are compared one by one, and a failure prints the index of the one that differs.
    static void expectMatrix(const Mat4& actual, const Mat4& expected) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4) << i;
    }
};

TEST_F(AttachUtilTest, AttachedNodesTakeTheTreeMatrixTimesTheirBones) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad", 3, 4}, {"quad", -5, 6}})), nullptr);
    nodes->setPosition(node, 10, 20);
    renderer::NodeProxy* tree = child(node, "ATTACHED_NODE_TREE");
    renderer::NodeProxy* rootNode = child(tree, "ATTACHED_NODE:root");
    renderer::NodeProxy* second = child(rootNode, "ATTACHED_NODE:b1");
    // Not under its parent bone's node, so not found.
    child(tree, "ATTACHED_NODE:b0");
    auto* util = new spine::RealTimeAttachUtil();
    // The test gives up its own reference next, so every later use of util relies on the skeleton
    // keeping it alive.
    skeleton->setAttachUtil(util);
    util->release();
    frame();
    util->associateAttachedNode(skeleton->getSkeleton(), node);
    // The list runs in bone order, root, b0, b1, with a null holding the place of b0, whose node
    // sits at the wrong level.
    EXPECT_EQ(util->getAttachedNodes(), (std::vector<renderer::NodeProxy*>{rootNode, nullptr, second}));
    // A turned root makes the check cover rotation as well as position. The world transform is
    // brought up to date before the frame that copies it.
    skeleton->findBone("root")->setRotation(90);
    skeleton->updateWorldTransform();
    frame();
    // The tree node stands for no bone and takes the skeleton node's world matrix unchanged.
    expectMatrix(tree->getWorldMatrix(), node->getWorldMatrix());
    for (const auto& attached : {std::make_pair(rootNode, "root"), std::make_pair(second, "b1")}) {
        Mat4 bone;
        Mat4 expected;
        spine::AttachUtilBase::boneMatrix(*skeleton->findBone(attached.second), &bone);
        // Bone matrices are already relative to the skeleton, so b1's node is expected at node
        // times bone, although in the scene it is a child of root's node. Multiplying by the
        // parent's matrix as well would count root twice.
        Mat4::multiply(node->getWorldMatrix(), bone, &expected);
        SCOPED_TRACE(attached.second);
        expectMatrix(attached.first->getWorldMatrix(), expected);
    }
    // A node script destroyed is let go; the list then ends at the last bone with a node.
    second->destroyImmediately();
    frame();
    // With b1's node gone, the null for b0 is at the end and is cut too, so three entries become
    // one.
    EXPECT_EQ(util->getAttachedNodes(), (std::vector<renderer::NodeProxy*>{rootNode}));
}

TEST_F(AttachUtilTest, NodesPastASmallerSkeletonsBonesAreCutAtUpdate) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}, {"quad"}})), nullptr);
    renderer::NodeProxy* tree = child(node, "ATTACHED_NODE_TREE");
    renderer::NodeProxy* rootNode = child(tree, "ATTACHED_NODE:root");
    child(rootNode, "ATTACHED_NODE:b1");
    // This util lives on the stack and is not handed to the skeleton, so the test makes the update
    // call itself.
    spine::RealTimeAttachUtil util;
    util.associateAttachedNode(skeleton->getSkeleton(), node);
    // Three entries for two nodes: b0 has none but still takes a place before b1.
    ASSERT_EQ(util.getAttachedNodes().size(), 3u);
    // A skeleton without slots leaves only the root bone, so entries 1 and 2 have nothing to
    // follow. The loaded data is declared before the skeleton that uses it and so outlives it.
    LoadedSkeleton small(skeletonJson({}), nullptr);
    spine::Skeleton smaller(small.data);
    smaller.updateWorldTransform();
    frame();
    util.updateAttachedNodes(node, &smaller);
    EXPECT_EQ(util.getAttachedNodes().size(), 1u);
    util.dropAttachedNodes();
}

TEST_F(AttachUtilTest, WithoutATreeNothingIsAttached) {
    ASSERT_NE(addSkeleton(skeletonJson({{"quad"}})), nullptr);
    spine::RealTimeAttachUtil util;
    util.associateAttachedNode(skeleton->getSkeleton(), node);
    EXPECT_TRUE(util.getAttachedNodes().empty());
    EXPECT_EQ(util.getAttachedTreeNode(), nullptr);
    // Updating with nothing attached must do no harm, and a null skeleton must leave the list
    // empty.
    util.updateAttachedNodes(node, skeleton->getSkeleton());
    util.associateAttachedNode(nullptr, node);
    EXPECT_TRUE(util.getAttachedNodes().empty());
}

TEST(VertexEffectDelegateTest, HoldsNoneJitterOrSwirlAndClearsTwiceHarmlessly) {
    spine::VertexEffectDelegate delegate;
    EXPECT_EQ(delegate.getEffectType(), "none");
    EXPECT_EQ(delegate.getVertexEffect(), nullptr);
    EXPECT_EQ(delegate.getJitterVertexEffect(), nullptr);
    EXPECT_EQ(delegate.getSwirlVertexEffect(), nullptr);
    spine::JitterVertexEffect* jitter = delegate.initJitter(2, 3);
    EXPECT_EQ(delegate.getEffectType(), "jitter");
    EXPECT_EQ(delegate.getJitterVertexEffect(), jitter);
    EXPECT_EQ(delegate.getVertexEffect(), jitter);
    EXPECT_EQ(delegate.getSwirlVertexEffect(), nullptr);
    // Each init replaces the effect before it without a clear in between. The radius of 20 shows
    // that the second swirl is held, not the first with 10. The jitter pointer is not used from
    // here on.
    delegate.initSwirlWithPow(10, 2);
    spine::SwirlVertexEffect* swirl = delegate.initSwirlWithPowOut(20, 3);
    EXPECT_EQ(delegate.getEffectType(), "swirl");
    EXPECT_EQ(delegate.getSwirlVertexEffect(), swirl);
    EXPECT_EQ(swirl->getRadius(), 20);
    EXPECT_EQ(delegate.getJitterVertexEffect(), nullptr);
    delegate.clear();
    // The second call finds nothing to let go and must leave the delegate in the same empty state.
    delegate.clear();
    EXPECT_EQ(delegate.getEffectType(), "none");
    EXPECT_EQ(delegate.getVertexEffect(), nullptr);
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
