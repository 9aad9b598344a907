// Nodes hung on bones follow them: in real time through the live bones, in cache mode
// through the bone matrices of the frame drawn.
#include "DragonBonesScene.h"

#include "dragonbones/integration/ArmatureCache.h"
#include "dragonbones/integration/CacheModeAttachUtil.h"
#include "dragonbones/integration/KiteArmatureCacheDisplay.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/RealTimeAttachUtil.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/core/BaseObject.h"
#include "foundation/math/Mat4.h"
#include "renderer/scene/NodeProxy.h"

#include <gtest/gtest.h>

namespace kite {
namespace dbtest {
namespace {

class AttachTest : public DragonBonesScene {
protected:
    // The name is what ties a node to a bone: the utilities look for "ATTACHED_NODE:" plus the
    // bone's name, below a node called "ATTACHED_NODE_TREE".
    renderer::NodeProxy* child(renderer::NodeProxy* parent, const std::string& name) {
        renderer::NodeProxy* made = nodes->addRenderNode(parent, 0, 0);
        made->setName(name);
        return made;
    }
    // A real-time utility the display holds, associated once the display drew its armature.
    dragonBones::RealTimeAttachUtil* attachRealTime(dragonBones::KiteArmatureDisplay* display) {
        auto* util = new dragonBones::RealTimeAttachUtil();
        display->setAttachUtil(util);
        // The display keeps its own reference, so the creator's is given up at once. The returned
        // pointer is valid for as long as the display holds the utility.
        util->release();
        frame();
        util->associateAttachedNode(display->getArmature(), node);
        return util;
    }
    static Mat4 boneMatrix(const dragonBones::Bone& bone) {
        Mat4 matrix;
        const dragonBones::Matrix& m = bone.globalTransformMatrix;
        // The 2D matrix goes into a column-major 4 x 4 one. The second axis (c, d) is negated
        // while the translation is not, so a bone with c = 0 and d = -1 gives m[5] = 1, an upright
        // node.
        matrix.m[0] = m.a;
        matrix.m[1] = m.b;
        matrix.m[4] = -m.c;
        matrix.m[5] = -m.d;
        matrix.m[12] = m.tx;
        matrix.m[13] = m.ty;
        return matrix;
    }
    static void expectMatrix(const Mat4& actual, const Mat4& expected) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4) << i;
    }
    // "outer" holds "inner" in slot s1 on bone b1; both have bones b0 and b1.
    void loadNested() {
        // Bones are numbered parent armature first: the outer root, b0 and b1 are 0 to 2, the
        // inner root, b0 and b1 are 3 to 5. The tests rely on these indices.
        load("nest",
             skeletonJson("nest", {{"outer", {{"red", 3, 4}, {"", 10, 2, "normal", 100, "inner"}},
                                    R"([{"name": "idle", "duration": 30}])"},
                                   {"inner", {{"green", 1, 1}, {"blue", -2, 5}}}}),
             kFlatAtlas);
    }
};

TEST_F(AttachTest, RealTimeNodesTakeTheirBaseNodeTimesTheirBone) {
    loadNested();
    // An offset away from the origin makes a result that forgot the base node's matrix visibly
    // wrong.
    nodes->setPosition(node, 10, 20);
    renderer::NodeProxy* tree = child(node, "ATTACHED_NODE_TREE");
    renderer::NodeProxy* rootNode = child(tree, "ATTACHED_NODE:root");
    renderer::NodeProxy* b1 = child(rootNode, "ATTACHED_NODE:b1");
    // Not under its parent bone's node, so not found.
    child(tree, "ATTACHED_NODE:b0");
    // The inner armature's bones hang under the holding slot's bone.
    renderer::NodeProxy* innerRoot = child(b1, "ATTACHED_NODE:root");
    dragonBones::KiteArmatureDisplay* display = build("outer", "nest");
    dragonBones::RealTimeAttachUtil* util = attachRealTime(display);
    // There is one entry per bone in the order above, null where no node was found. Outer b0 is
    // null because its node is under the tree instead of the root's node; the inner b0 and b1 have
    // no nodes.
    EXPECT_EQ(util->getAttachedNodes(),
              (std::vector<renderer::NodeProxy*>{rootNode, nullptr, b1, innerRoot, nullptr, nullptr}));
    EXPECT_EQ(util->getBoneBaseNodes()[3], b1);
    // Associating happened after the previous frame, so another one is drawn to place the nodes by
    // their bones.
    frame();
    expectMatrix(tree->getWorldMatrix(), node->getWorldMatrix());
    const std::vector<dragonBones::Bone*>& bones = util->getAttachedBones();
    for (size_t i : {size_t(0), size_t(2), size_t(3)}) {
        SCOPED_TRACE(i);
        Mat4 expected;
        // The bone's matrix is already global within its armature, so it is multiplied onto the
        // base node and not onto the node of its parent bone, although the nodes are nested.
        Mat4::multiply(util->getBoneBaseNodes()[i]->getWorldMatrix(), boneMatrix(*bones[i]), &expected);
        expectMatrix(util->getAttachedNodes()[i]->getWorldMatrix(), expected);
    }
    // The child armature goes back to its pool with its bones: its node stops being visited.
    dragonBones::Slot* holder = display->getArmature()->getSlots()[1];
    holder->getChildArmature()->returnToPool();
    // The holder must drop its pointers as well, or it would keep referring to an armature that is
    // back in the pool.
    holder->_childArmature = nullptr;
    holder->_displayList.clear();
    // The count is taken after the armature is gone and before the frame, so the loss of one
    // checked below is the utility letting go of the node.
    const int32_t held = innerRoot->referenceCount();
    frame();
    // Entries 3 to 5 belonged to the child armature and are cut off the node list, while the bone
    // list keeps its slot 3 and holds null there.
    EXPECT_EQ(util->getAttachedNodes().size(), 3u);
    EXPECT_EQ(innerRoot->referenceCount(), held - 1);
    EXPECT_EQ(util->getAttachedBones()[3], nullptr);
}

// A child armature's bones go back to their pool, where a full pool deletes them or
// another armature borrows them again: the node that followed one lets go of it unread.
TEST_F(AttachTest, ABoneLeavingTheArmatureIsNeverReadAgain) {
    struct Case {
        const char* name;
        // How many bones the pool may keep. With 0 a returned bone is deleted; with 3000 it stays
        // in memory and can be handed out again.
        unsigned int bonesPooled;
    };
    const Case cases[] = {{"deleted by a full pool", 0u}, {"borrowed by another armature", 3000u}};
    const std::size_t boneType = dragonBones::Bone::getTypeIndex();
    const unsigned int poolSize = dragonBones::BaseObject::getMaxCount(boneType);
    loadNested();
    renderer::NodeProxy* tree = child(node, "ATTACHED_NODE_TREE");
    renderer::NodeProxy* rootNode = child(tree, "ATTACHED_NODE:root");
    renderer::NodeProxy* b1 = child(rootNode, "ATTACHED_NODE:b1");
    renderer::NodeProxy* innerRoot = child(b1, "ATTACHED_NODE:root");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dragonBones::KiteArmatureDisplay* display = build("outer", "nest");
        dragonBones::RealTimeAttachUtil* util = attachRealTime(display);
        ASSERT_EQ(util->getAttachedNodes()[3], innerRoot);
        frame();
        // The limit has to change before the armature is returned, because that is when its bones
        // meet the pool. The old limit is put back straight after, so that the next build and the
        // other case are not affected.
        dragonBones::BaseObject::setMaxCount(boneType, c.bonesPooled);
        dragonBones::Slot* holder = display->getArmature()->getSlots()[1];
        holder->getChildArmature()->returnToPool();
        holder->_childArmature = nullptr;
        holder->_displayList.clear();
        dragonBones::BaseObject::setMaxCount(boneType, poolSize);
        // Building a second nested armature before the next frame gives it the chance to take the
        // pooled bones. A utility still reading its old pointer would then follow a stranger's
        // bone.
        dragonBones::KiteArmatureDisplay* other = build("outer", "nest", child(node, "other"));
        frame();
        EXPECT_EQ(util->getAttachedBones()[3], nullptr);
        EXPECT_EQ(util->getAttachedNodes().size(), 3u);
        // Both displays go before the next case, which reuses the same nodes with a new utility.
        other->dispose();
        display->dispose();
    }
}

TEST_F(AttachTest, CacheModeNodesFollowTheFramesBoneMatrices) {
    loadNested();
    nodes->setPosition(node, -5, 7);
    renderer::NodeProxy* tree = child(node, "ATTACHED_NODE_TREE");
    renderer::NodeProxy* rootNode = child(tree, "ATTACHED_NODE:root");
    renderer::NodeProxy* b0 = child(rootNode, "ATTACHED_NODE:b0");
    // The last argument asks for a cache of the display's own, not a shared one.
    auto* display = new dragonBones::KiteArmatureCacheDisplay("outer", "nest", "nest", false);
    display->bindNodeProxy(node);
    display->setEffect(effect);
    auto* util = new dragonBones::CacheModeAttachUtil();
    display->setAttachUtil(util);
    util->release();
    util->associateAttachedNode(display->getArmature(), node);
    display->playAnimation("idle", 0);
    frame();
    frame();
    // The bone matrices are read from the very frame the display shows, picked by its frame index,
    // because the nodes follow baked frames and not live bones.
    const dragonBones::ArmatureCache::CachedFrame* drawn =
        display->getCache()->getCachedAnimation("idle")->getFrame(static_cast<size_t>(display->getFrameIndex()));
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->getBoneCount(), 6u);
    Mat4 expected;
    // Bone 1 is the outer b0. Its base is the tree node, even though its own node sits under the
    // root bone's node.
    Mat4::multiply(tree->getWorldMatrix(), drawn->boneMatrix(1), &expected);
    expectMatrix(b0->getWorldMatrix(), expected);
    expectMatrix(tree->getWorldMatrix(), node->getWorldMatrix());
    display->dispose();
    display->release();
}

TEST_F(AttachTest, WithoutATreeNodeNothingIsHeld) {
    loadNested();
    dragonBones::KiteArmatureDisplay* display = build("outer", "nest");
    dragonBones::RealTimeAttachUtil util;
    util.associateAttachedNode(display->getArmature(), node);
    EXPECT_EQ(util.getAttachedRootNode(), nullptr);
    EXPECT_TRUE(util.getAttachedNodes().empty());
    // With nothing attached an update must pass without effect, and so must associating with a
    // null node below.
    util.updateAttachedNodes(node, display->getArmature());
    util.associateAttachedNode(display->getArmature(), nullptr);
    EXPECT_TRUE(util.getAttachedBones().empty());
}

}  // namespace
}  // namespace dbtest
}  // namespace kite
