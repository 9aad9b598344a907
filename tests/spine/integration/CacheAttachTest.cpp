// Nodes hung on the bones of a cache-mode skeleton follow the frame being drawn: hidden,
// not dropped, past the frame's bones, and let go once script destroys them.
#include "CacheScene.h"

#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/CacheModeAttachUtil.h"
#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheAnimation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

using spine::SkeletonCache;
using spine::SkeletonCacheAnimation;

class CacheAttachTest : public CacheScene {
protected:
    void SetUp() override {
        CacheScene::SetUp();
        // The data must be recorded before makePlayer, which looks it up by the name "hero". The
        // nodes cover root and b0; b1 is left without one on purpose.
        recordData("hero", skeletonJson({{"quad", 3, 4}, {"quad", -5, 6}}, kCacheAnimations));
        tree = child(node, "ATTACHED_NODE_TREE");
        rootNode = child(tree, "ATTACHED_NODE:root");
        second = child(rootNode, "ATTACHED_NODE:b0");
        nodes->setPosition(node, 10, 20);
    }
    // The util and the players go first, while the caches and the data they were made from still
    // exist; the base teardown destroys those.
    void TearDown() override {
        util->release();
        for (SkeletonCacheAnimation* player : players) player->release();
        CacheScene::TearDown();
    }
    renderer::NodeProxy* child(renderer::NodeProxy* parent, const std::string& name) {
        renderer::NodeProxy* made = nodes->addRenderNode(parent, 0, 0);
        made->setName(name);
        return made;
    }
    // Players are collected here and released in TearDown, so a test must not release one itself.
    SkeletonCacheAnimation* makePlayer() {
        auto* player = new SkeletonCacheAnimation("hero", true);
        players.push_back(player);
        return player;
    }
    static void expectMatrix(const Mat4& actual, const Mat4& expected) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4) << i;
    }
    // Builds a frame by hand, with no skeleton behind it. Bone i is moved by i + 1 along x, so
    // three bones have 1, 2 and 3 and a mix-up of bones shows. A count of 0 gives a frame without
    // bones.
    static std::unique_ptr<SkeletonCache::CachedFrame> frameWithBones(size_t count) {
        auto frame = std::make_unique<SkeletonCache::CachedFrame>();
        for (size_t i = 0; i < count; ++i) frame->boneAt(i)->m[12] = static_cast<float>(i + 1);
        return frame;
    }
    void expectFollows(renderer::NodeProxy* attached, const SkeletonCache::CachedFrame& frame, size_t bone) {
        Mat4 expected;
        Mat4::multiply(node->getWorldMatrix(), frame.bones[bone], &expected);
        expectMatrix(attached->getWorldMatrix(), expected);
    }

    // This reference belongs to the fixture, apart from what a player does with the util it is
    // given.
    spine::CacheModeAttachUtil* util = new spine::CacheModeAttachUtil();
    std::vector<SkeletonCacheAnimation*> players;
    renderer::NodeProxy* tree = nullptr;
    renderer::NodeProxy* rootNode = nullptr;
    renderer::NodeProxy* second = nullptr;
};

TEST_F(CacheAttachTest, NodesFollowTheDrawnFrameNotTheBakingSkeleton) {
    SkeletonCacheAnimation* shown = makePlayer();
    shown->bindNodeProxy(node);
    shown->setEffect(effect);
    shown->setAttachUtil(util);
    frame();
    util->associateAttachedNode(shown->getSkeleton(), node);
    // Here the second node hangs on b0, bone 1, and the null at the end is b1. The other tests see
    // two entries after an update, which cuts nulls from the end.
    ASSERT_EQ(util->getAttachedNodes(), (std::vector<renderer::NodeProxy*>{rootNode, second, nullptr}));
    shown->setAnimation("wave", true);
    shown->update(0.1f);
    // Another player of the cache bakes walk: the shared skeleton moves, the frame does not.
    SkeletonCacheAnimation* other = makePlayer();
    other->setAnimation("walk", false);
    // No time passes, so the shown player stays on its frame while the nodes are placed.
    frame(0);
    const SkeletonCache::CachedFrame* drawn = shown->getCachedAnimation()->getFrame(shown->getFrameIndex());
    ASSERT_NE(drawn, nullptr);
    expectMatrix(tree->getWorldMatrix(), node->getWorldMatrix());
    expectFollows(rootNode, *drawn, 0);
    expectFollows(second, *drawn, 1);
    Mat4 live;
    spine::AttachUtilBase::boneMatrix(*shown->findBone("b0"), &live);
    // Guards the test itself: were the shared skeleton still posed like the drawn frame, following
    // the wrong one of the two would pass unnoticed.
    EXPECT_GT(std::abs(live.m[12] - drawn->bones[1].m[12]), 1) << "the skeleton was expected to be posed elsewhere";
}

TEST_F(CacheAttachTest, NodesPastTheFramesBonesAreHiddenAndShownAgainLater) {
    util->associateAttachedNode(makePlayer()->getSkeleton(), node);
    frame();
    struct Step {
        size_t bones;
        bool rootShown;
        bool secondShown;
    };
    // One bone covers root only, three cover both nodes, and none hides both. The final three
    // bones show that hiding can be undone.
    const Step steps[] = {{1, true, false}, {3, true, true}, {0, false, false}, {3, true, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.bones);
        const std::unique_ptr<SkeletonCache::CachedFrame> cached = frameWithBones(step.bones);
        util->updateAttachedNodes(node, cached.get());
        // Hidden nodes keep their entries, even for the frame without bones; otherwise the next
        // step could not show them again.
        EXPECT_EQ(util->getAttachedNodes(), (std::vector<renderer::NodeProxy*>{rootNode, second}));
        EXPECT_EQ(rootNode->isVisitEnabled(), step.rootShown);
        EXPECT_EQ(second->isVisitEnabled(), step.secondShown);
        expectMatrix(tree->getWorldMatrix(), node->getWorldMatrix());
        // The second node follows bone 1, whose x offset in the made frame is 2.
        if (step.secondShown) expectFollows(second, *cached, 1);
    }
}

TEST_F(CacheAttachTest, ADestroyedNodeIsDroppedAndTheOthersContinue) {
    util->associateAttachedNode(makePlayer()->getSkeleton(), node);
    frame();
    second->destroyImmediately();
    const std::unique_ptr<SkeletonCache::CachedFrame> cached = frameWithBones(3);
    util->updateAttachedNodes(node, cached.get());
    EXPECT_EQ(util->getAttachedNodes(), (std::vector<renderer::NodeProxy*>{rootNode}));
    expectFollows(rootNode, *cached, 0);
    // A null skeleton node must be tolerated. After that the tree node itself is destroyed, and
    // the next update has to let go of the pointer rather than use it.
    util->updateAttachedNodes(nullptr, cached.get());
    tree->destroyImmediately();
    util->updateAttachedNodes(node, cached.get());
    EXPECT_EQ(util->getAttachedTreeNode(), nullptr);
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
