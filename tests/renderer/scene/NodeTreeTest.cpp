// Node trees built in the pool arrays: world matrices, world opacities and skew after
// a frame's matrix passes, re-parenting, and the traversal's order rules.
#include "NodePoolBuilder.h"

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vec3.h"
#include "renderer/scene/AssemblerBase.h"
#include "renderer/scene/MatrixPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kite {
namespace renderer {
namespace test {
namespace {

// The fourth component is 1, so the matrix's translation counts; with 0 only its rotation and
// scale would act on the point.
Vec3 transformPoint(const Mat4& m, float x, float y) {
    Vec3 out;
    m.transformVector(x, y, 0, 1, &out);
    return out;
}

// The passes exist before SetUp adds the unit, so nodes announced in these tests enter the level
// lists at once, without waiting for a frame. Members are destroyed in reverse order, so the
// passes go before the builder whose pool they ran over.
class NodeTreeTest : public ::testing::Test {
protected:
    void SetUp() override { unitID = builder.addUnit(16); }

    void frame() { passes.run(&builder.pool()); }

    NodePoolBuilder builder;
    MatrixPasses passes;
    size_t unitID = 0;
};

TEST_F(NodeTreeTest, ChildWorldMatrixComposesParentTranslationRotationAndScale) {
    NodeProxy* parent = builder.addNode(unitID);
    NodeProxy* child = builder.addNode(unitID);
    builder.setParent(child, parent);
    builder.setPosition(parent, 100, 50);
    builder.setRotationZ(parent, 90);
    builder.setScale(parent, 2, 2);
    builder.setPosition(child, 10, 0);
    frame();

    // The child's origin (10, 0) is scaled by 2 to (20, 0), turned by 90 degrees to (0, 20) and
    // moved by (100, 50), which gives (100, 70). Another order of the three steps would land
    // elsewhere.
    const Vec3 origin = transformPoint(child->getWorldMatrix(), 0, 0);
    EXPECT_NEAR(origin.x, 100, 1e-3);
    EXPECT_NEAR(origin.y, 70, 1e-3);
    EXPECT_EQ(child->getLevel(), 1u);
    EXPECT_TRUE(child->hasFlag(NodeFlags::WORLD_MATRIX_CHANGED));
    // The frame uses up both requests; what remains for later readers is the changed bit checked
    // above.
    EXPECT_FALSE(child->hasFlag(NodeFlags::LOCAL_TRANSFORM | NodeFlags::WORLD_TRANSFORM));
}

TEST_F(NodeTreeTest, WorldOpacityIsTheProductDownTheChain) {
    NodeProxy* root = builder.addNode(unitID);
    NodeProxy* middle = builder.addNode(unitID);
    NodeProxy* leaf = builder.addNode(unitID);
    builder.setParent(middle, root);
    builder.setParent(leaf, middle);
    builder.setOpacity(root, 128);
    builder.setOpacity(middle, 128);
    frame();
    // Opacities are bytes with 255 as full, so each step divides by 255: 128 * 128 / 255 is 64.25,
    // stored as 64. The leaf sets no opacity of its own and passes its parent's 64 on.
    EXPECT_EQ(root->getRealOpacity(), 128);
    EXPECT_EQ(middle->getRealOpacity(), 64);
    EXPECT_EQ(leaf->getRealOpacity(), 64);

    // The next frame only clears the per-frame bits: nothing compounds.
    frame();
    EXPECT_EQ(leaf->getRealOpacity(), 64);
    EXPECT_FALSE(leaf->hasFlag(NodeFlags::OPACITY_CHANGED));
}

TEST_F(NodeTreeTest, UnchangedRootKeepsItsWorldMatrixAndSoDoItsChildren) {
    NodeProxy* root = builder.addNode(unitID);
    NodeProxy* child = builder.addNode(unitID);
    builder.setParent(child, root);
    builder.setPosition(root, 5, 6);
    frame();
    // Script scribbles over the root's local matrix without raising a flag.
    builder.unit(unitID).localMat[root->getIndex() * 16 + 12] = 999;
    // Element 12 of a 16-float matrix is the x translation. No flag asks for the root's world
    // matrix, so the 999 stays in the local array; a rebuild would carry it into the root and,
    // through it, into the child.
    frame();
    EXPECT_FLOAT_EQ(root->getWorldMatrix().m[12], 5);
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[12], 5);
}

TEST_F(NodeTreeTest, RenderModeIgnoresSkewWhileVisitModeAppliesIt) {
    NodeProxy* node = builder.addNode(unitID);
    builder.setSkew(node, 45, 0);
    frame();
    EXPECT_FLOAT_EQ(node->getLocalMatrix().m[4], 0);

    // The frame above used up the node's transform request, so it is raised again to make visit
    // compute the local matrix anew. With scale 1 and no rotation, a is 1 and c is 0, hence 0 + 1
    // * 1 = 1.
    builder.dirty(node) |= NodeFlags::LOCAL_TRANSFORM;
    NodeProxy::visit(node, nullptr, nullptr);
    EXPECT_NEAR(node->getLocalMatrix().m[4], 1.0f, 1e-5);  // c + a * tan(45 degrees)
    EXPECT_NEAR(node->getWorldMatrix().m[4], 1.0f, 1e-5);
}

TEST_F(NodeTreeTest, ReparentingMovesTheSubtreeToItsNewLevels) {
    NodeProxy* a = builder.addNode(unitID);
    NodeProxy* b = builder.addNode(unitID);
    NodeProxy* c = builder.addNode(unitID);
    NodeProxy* d = builder.addNode(unitID);
    builder.setParent(c, a);
    builder.setParent(d, c);
    builder.setPosition(a, 10, 0);
    builder.setPosition(b, 0, 20);
    frame();
    // Only a has an offset so far, so its x of 10 arrives unchanged two levels down.
    EXPECT_FLOAT_EQ(d->getWorldMatrix().m[12], 10);

    // The chain becomes a, b, c, d. Nothing is announced for d itself: its level and matrix have
    // to follow from the move of c above it, with y = 20 now coming from b.
    builder.setParent(b, a);
    builder.setParent(c, b);
    frame();
    EXPECT_EQ(c->getLevel(), 2u);
    EXPECT_EQ(d->getLevel(), 3u);
    EXPECT_FLOAT_EQ(d->getWorldMatrix().m[12], 10);
    EXPECT_FLOAT_EQ(d->getWorldMatrix().m[13], 20);
    // c has left a's children as b joined them, so exactly one child remains.
    ASSERT_EQ(a->getChildren().size(), 1u);
    EXPECT_EQ(a->getChildren()[0], b);
    // One record per node, summed over all levels. A record left behind at an old level would push
    // the sum above four.
    size_t records = 0;
    for (const auto& level : passes.getLevels()) records += level.size();
    EXPECT_EQ(records, 4u);
}

TEST_F(NodeTreeTest, UnchangedParentLeavesTheLevelListsAlone) {
    NodeProxy* a = builder.addNode(unitID);
    NodeProxy* b = builder.addNode(unitID);
    builder.setParent(b, a);
    // setParent has already filed b at level 1, though no frame has run. Announcing the same link
    // again must neither move that record nor add a second one.
    const LevelInfo* before = &passes.getLevels()[1][0];
    b->notifyUpdateParent();
    EXPECT_EQ(&passes.getLevels()[1][0], before);
    EXPECT_EQ(passes.getLevels()[1].size(), 1u);
}

TEST_F(NodeTreeTest, NodesLeavingALevelKeepTheOthersRecordsFindable) {
    NodeProxy* root = builder.addNode(unitID);
    std::vector<NodeProxy*> kids;
    for (int i = 0; i < 6; ++i) {
        kids.push_back(builder.addNode(unitID));
        builder.setParent(kids.back(), root);
    }
    // Level 1 holds six records here. Two go by destruction, then one leaves and comes back: 6 - 2
    // - 1 + 1 = 4.
    kids[1]->destroyImmediately();
    kids[4]->destroyImmediately();
    builder.setParent(kids[0], nullptr);
    builder.setParent(kids[0], root);  // leaves level 1 and joins it again
    ASSERT_EQ(passes.getLevels()[1].size(), 4u);
    // Each survivor has to find its own record although the earlier removals and the rejoin have
    // changed the list around it.
    for (NodeProxy* kid : {kids[0], kids[2], kids[3], kids[5]}) {
        kid->destroyImmediately();
    }
    EXPECT_TRUE(passes.getLevels()[1].empty());
}

// Script may build its tree before the render flow (and its passes) exists: the nodes
// are laid out by the first frame of the passes made afterwards.
TEST(NodeTreeBeforePassesTest, NodesAnnouncedBeforeThePassesAreLaidOutByThem) {
    NodePoolBuilder builder;
    const size_t unitID = builder.addUnit(4);
    // The premise of the test: with no passes alive, the announcements below have nowhere to go
    // yet and must be kept until some are made.
    ASSERT_EQ(MatrixPasses::getInstance(), nullptr);
    NodeProxy* parent = builder.addNode(unitID);
    NodeProxy* child = builder.addNode(unitID);
    NodeProxy* gone = builder.addNode(unitID);
    builder.setParent(child, parent);
    builder.setPosition(parent, 100, 50);
    builder.setPosition(child, 10, 0);
    gone->destroyImmediately();  // a node that went before the passes came is left out

    MatrixPasses passes;
    passes.run(&builder.pool());
    // 100 from the parent plus the child's own 10. Element 15 is checked too, because it is 1 in a
    // computed transform but 0 in memory that was merely zeroed.
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[12], 110);
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[13], 50);
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[15], 1);
    EXPECT_FALSE(child->hasFlag(NodeFlags::LOCAL_TRANSFORM | NodeFlags::WORLD_TRANSFORM));
    size_t records = 0;
    for (const auto& level : passes.getLevels()) records += level.size();
    // Parent and child have a record each, and the destroyed node has none.
    EXPECT_EQ(records, 2u);
}

TEST_F(NodeTreeTest, AncestorCannotBecomeAChild) {
    NodeProxy* a = builder.addNode(unitID);
    NodeProxy* b = builder.addNode(unitID);
    builder.setParent(b, a);
    // This would close a loop between the two nodes, and a walk along parents or children would
    // then never end. The link is refused: a stays a root and b keeps its parent.
    builder.setParent(a, b);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), a);
}

// Parent links come from script-writable memory: a link to nowhere makes a root.
TEST_F(NodeTreeTest, ParentLinkThatNamesNoLiveNodeMakesARootWithALogLine) {
    NodeProxy* parent = builder.addNode(unitID);
    NodeProxy* child = builder.addNode(unitID);
    builder.setParent(child, parent);
    // A stored parent link is two words per node, the unit first and then the slot, hence the
    // index times 2 below.
    struct Link {
        uint32_t unit, slot;
    };
    // The links fail in different ways: a unit that was not added, an empty slot within the 16, a
    // slot far past the end, and a huge unit number that would overflow careless index arithmetic.
    for (const Link& link : {Link{7, 0}, Link{0, 15}, Link{0, 100000}, Link{0xFFFFFFF0u, 3}}) {
        uint32_t* stored = &builder.unit(unitID).parent[child->getIndex() * 2];
        stored[0] = link.unit;
        stored[1] = link.slot;
        ::testing::internal::CaptureStdout();
        // The arrays are only read when the proxy is told. From the second link on the child is
        // already a root, and the log line is still expected.
        child->notifyUpdateParent();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("is not a live node"), std::string::npos) << link.unit << "/" << link.slot;
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(child->getLevel(), 0u);
    }
}

TEST_F(NodeTreeTest, ProxyOfASlotThePoolDoesNotHoldIsInvalidAndSkipped) {
    ::testing::internal::CaptureStdout();
    // Slots run from 0 to 15, so 16 is the first one past the end; the other proxy names a unit
    // that was never added.
    auto* outside = new NodeProxy(unitID, 16, "x", "x");
    auto* noUnit = new NodeProxy(9, 0, "y", "y");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("is not in the node pool"), std::string::npos);
    EXPECT_FALSE(outside->isValid());
    EXPECT_FALSE(noUnit->isValid());
    // An invalid proxy has no arrays behind it, so render has to turn back before it reads flags
    // or opacity.
    NodeProxy::render(outside, nullptr, nullptr);
    outside->release();
    noUnit->release();
}

TEST_F(NodeTreeTest, SecondProxyOfASlotTakesItFromTheFirst) {
    NodeProxy* first = builder.addNode(unitID);
    auto* second = new NodeProxy(unitID, first->getIndex(), "again", "again");
    // The announcement must leave a single record at level 0: the first proxy's record may not
    // stay beside the new one, or the slot would be computed twice per frame.
    second->notifyUpdateParent();
    EXPECT_FALSE(first->isValid());
    EXPECT_TRUE(second->isValid());
    EXPECT_EQ(passes.getLevels()[0].size(), 1u);
    second->release();
}

TEST_F(NodeTreeTest, RebindingAUnitMovesItsProxiesToTheNewArrays) {
    NodeProxy* root = builder.addNode(unitID);
    NodeProxy* child = builder.addNode(unitID);
    builder.setParent(child, root);
    UnitArrays fresh(16);
    fresh.unitInfo[1] = 1;
    fresh.slotInfo[0] = fresh.slotInfo[1] = 1u << 16;
    // Each slot takes ten floats of trs, so the second node's begin at index 10.
    for (float* trs : {&fresh.trs[0], &fresh.trs[10]}) {
        trs[6] = trs[7] = trs[8] = trs[9] = 1;
    }
    // Only the root gets an x, so the 3 expected in the child's matrix shows that the root's new
    // transform was read and passed down.
    fresh.trs[0] = 3;
    // Both nodes ask for their matrices, since the new arrays hold none computed yet.
    fresh.dirty[0] = fresh.dirty[1] = NodeFlags::LOCAL_TRANSFORM;
    // The arrays differ in element type, so the size is given in bytes, worked out from each
    // vector's own element.
    auto src = [](auto& v) {
        SharedArray::Source s;
        s.data = v.data();
        s.byteLength = v.size() * sizeof(v[0]);
        return s;
    };
    builder.pool().updateCommonData(unitID, src(fresh.unitInfo), src(fresh.slotInfo));
    builder.pool().updateNodeData(unitID, src(fresh.dirty), src(fresh.trs), src(fresh.localMat), src(fresh.worldMat),
                                  src(fresh.parent), src(fresh.zOrder), src(fresh.cullingMask), src(fresh.opacity),
                                  src(fresh.is3D), src(fresh.node), src(fresh.skew));
    frame();
    // This compares addresses: the child's matrix must be the second block of 16 floats in the new
    // array itself, not a copy and not the old storage.
    EXPECT_EQ(child->getWorldMatrix().m, &fresh.worldMat[16]);
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[12], 3);
}

TEST_F(NodeTreeTest, RemovingAUnitInvalidatesItsProxiesAndTheirRecords) {
    NodeProxy* root = builder.addNode(unitID);
    const size_t other = builder.addUnit(4);
    NodeProxy* child = builder.addNode(other);
    builder.setParent(child, root);
    builder.pool().removeNodeData(unitID);
    builder.pool().removeCommonData(unitID);
    EXPECT_FALSE(root->isValid());
    // The child's own unit is still registered, yet its record has to go as well, because the
    // parent it hung from has gone.
    for (const auto& level : passes.getLevels()) EXPECT_TRUE(level.empty());
    frame();  // nothing left points into the removed arrays
}

// Counts the calls and ignores its arguments, which lets the tests render with a null batcher and
// scene.
class FlagAssembler : public AssemblerBase {
public:
    void handle(NodeProxy*, ModelBatcher*, Scene*) override { ++handled; }
    int handled = 0;
};

TEST_F(NodeTreeTest, TransparentNodeIsSkippedWithItsSubtreeButStillNumbered) {
    NodeProxy* root = builder.addNode(unitID);
    NodeProxy* hidden = builder.addNode(unitID);
    NodeProxy* below = builder.addNode(unitID);
    NodeProxy* after = builder.addNode(unitID);
    builder.setParent(hidden, root);
    builder.setParent(below, hidden);
    builder.setParent(after, root);
    builder.setOpacity(hidden, 0);
    auto* assembler = new FlagAssembler();
    below->setAssembler(assembler);
    // With RENDER set and an assembler in place, the transparent parent is the one reason left for
    // handle not to be called.
    builder.dirty(below) |= NodeFlags::RENDER;
    frame();
    NodeProxy::resetRenderOrder();
    NodeProxy::render(root, nullptr, nullptr);
    // Numbers follow the traversal: root 0, hidden 1, after 2. Had the walk entered the hidden
    // subtree, below would have taken 2 and after 3.
    EXPECT_EQ(hidden->getRenderOrder(), 1u);
    EXPECT_EQ(after->getRenderOrder(), 2u);
    EXPECT_EQ(assembler->handled, 0);
    assembler->release();
}

TEST_F(NodeTreeTest, TogglingRenderMarksTheAssemblersOpacityEachTime) {
    NodeProxy* node = builder.addNode(unitID);
    auto* assembler = new FlagAssembler();
    // The assembler's flag word lives here on the stack and is reached through the pointer given
    // to setDirty, so the test can clear and read it directly.
    uint32_t assemblerFlags = 0;
    SharedArray::Source flags;
    flags.data = &assemblerFlags;
    flags.byteLength = sizeof(assemblerFlags);
    assembler->setDirty(flags);
    node->setAssembler(assembler);
    frame();
    for (bool on : {true, false, true}) {
        // Cleared before each render, so a bit seen afterwards was set by that render and not by
        // an earlier one.
        assemblerFlags = 0;
        if (on) {
            builder.dirty(node) |= NodeFlags::RENDER;
        } else {
            builder.dirty(node) &= ~NodeFlags::RENDER;
        }
        NodeProxy::render(node, nullptr, nullptr);
        EXPECT_EQ(assemblerFlags & AssemblerBase::REAPPLY_OPACITY, AssemblerBase::REAPPLY_OPACITY) << on;
    }
    // RENDER has not changed since the last pass of the loop, so nothing may be marked this time.
    assemblerFlags = 0;
    NodeProxy::render(node, nullptr, nullptr);
    EXPECT_EQ(assemblerFlags, 0u);
    // Handled in the two loop passes with RENDER on and in the render after the loop; the pass
    // with it off does not count.
    EXPECT_EQ(assembler->handled, 3);
    assembler->release();
}

TEST_F(NodeTreeTest, ChildrenOrderFlagSortsByZOrderOnce) {
    NodeProxy* root = builder.addNode(unitID);
    std::vector<NodeProxy*> kids;
    for (int z : {3, 1, 2}) {
        NodeProxy* kid = builder.addNode(unitID);
        builder.setParent(kid, root);
        builder.setZOrder(kid, z);
        kids.push_back(kid);
    }
    builder.dirty(root) |= NodeFlags::CHILDREN_ORDER;
    frame();
    NodeProxy::render(root, nullptr, nullptr);
    // The children were added with z 3, 1, 2, so ascending order puts the second first and the
    // first last. The flag is gone afterwards, so later frames need not sort again.
    EXPECT_EQ(root->getChildren(), (std::vector<NodeProxy*>{kids[1], kids[2], kids[0]}));
    EXPECT_FALSE(root->hasFlag(NodeFlags::CHILDREN_ORDER));
}

TEST_F(NodeTreeTest, WorldPositionAndRotationFollowTheAncestors) {
    NodeProxy* parent = builder.addNode(unitID);
    NodeProxy* child = builder.addNode(unitID);
    builder.setParent(child, parent);
    builder.setPosition(parent, 100, 0);
    builder.setRotationZ(parent, 90);
    builder.setScale(parent, 2, 2);
    builder.setPosition(child, 10, 0);
    Vec3 position;
    // No frame has run, so the answer has to come from the nodes' own transforms up the chain, not
    // from world matrices: (10, 0) doubled and turned is (0, 20), plus (100, 0) is (100, 20).
    child->getWorldPosition(position);
    EXPECT_NEAR(position.x, 100, 1e-4);
    EXPECT_NEAR(position.y, 20, 1e-4);
    Quaternion rotation;
    child->getWorldRotation(&rotation);
    // A quaternion holds the sine of half the angle, so 90 degrees about z gives sin(45 degrees),
    // about 0.707. The parent's scale must not leak into it.
    EXPECT_NEAR(rotation.z, std::sin(3.14159265f / 4), 1e-5);
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);
    EXPECT_EQ(child->getChildByName(""), nullptr);
}

// Frames in which nothing changed pass over the flag words a block at a time and leave the
// world pass out: a change script writes into any slot after such frames must still reach
// the matrices and opacities, in a slot of a whole block and in the slots after the last one.
struct SettledChange {
    const char* name;
    // The node changed: 0 is the root, the others its children.
    size_t node;
    // Runs between the settled frames and the one that is checked, with the builder, the unit's
    // arrays and the changed node.
    std::function<void(NodePoolBuilder&, UnitArrays&, NodeProxy*)> change;
    // The node looked at afterwards, with its world x and opacity.
    size_t watched;
    float x;
    uint8_t opacity;
};

// Found by GoogleTest through the parameter's namespace; without it a failure would print the
// struct as raw bytes.
void PrintTo(const SettledChange& change, std::ostream* out) { *out << change.name; }

class SettledTreeTest : public ::testing::TestWithParam<SettledChange> {
protected:
    static constexpr size_t kSlots = 40;

    void SetUp() override {
        unitID = builder.addUnit(kSlots);
        for (size_t i = 0; i < kSlots; ++i) {
            nodes.push_back(builder.addNode(unitID));
            // All the others hang directly from node 0, and node i stands at x = i. With the root
            // at 0, a node's world x therefore equals its index until a case changes something.
            if (i > 0) builder.setParent(nodes[i], nodes[0]);
            builder.setPosition(nodes[i], static_cast<float>(i), 0);
        }
        // The first frame computes everything, the second clears the per-frame bits, and the third
        // finds nothing to do, which is the state the cases start from.
        for (int i = 0; i < 3; ++i) passes.run(&builder.pool());
    }

    NodePoolBuilder builder;
    MatrixPasses passes;
    size_t unitID = 0;
    std::vector<NodeProxy*> nodes;
};

TEST_P(SettledTreeTest, ChangeAfterSettledFramesReachesTheMatrices) {
    const SettledChange& change = GetParam();
    change.change(builder, builder.unit(unitID), nodes[change.node]);
    // A single frame has to be enough for the change to show.
    passes.run(&builder.pool());
    const NodeProxy* watched = nodes[change.watched];
    EXPECT_FLOAT_EQ(watched->getWorldMatrix().m[12], change.x);
    EXPECT_EQ(watched->getRealOpacity(), change.opacity);
}

using Tree = NodePoolBuilder;
using Unit = UnitArrays;

// The watched node need not be the changed one: moving the root to 5 is seen at the last child as
// 5 + 39 = 44, and fading the root to 128 as 128 at a child that is itself opaque.
INSTANTIATE_TEST_SUITE_P(
    Changes, SettledTreeTest,
    ::testing::Values(
        SettledChange{"NothingChanged", 0, [](Tree&, Unit&, NodeProxy*) {}, 39, 39, 255},
        SettledChange{"ChildInABlockMoved", 20, [](Tree& t, Unit&, NodeProxy* n) { t.setPosition(n, 100, 0); }, 20,
                      100, 255},
        SettledChange{"LastChildMoved", 39, [](Tree& t, Unit&, NodeProxy* n) { t.setPosition(n, 100, 0); }, 39, 100,
                      255},
        SettledChange{"RootMoved", 0, [](Tree& t, Unit&, NodeProxy* n) { t.setPosition(n, 5, 0); }, 39, 44, 255},
        SettledChange{"ChildInABlockFaded", 20, [](Tree& t, Unit&, NodeProxy* n) { t.setOpacity(n, 128); }, 20, 20,
                      128},
        SettledChange{"RootFaded", 0, [](Tree& t, Unit&, NodeProxy* n) { t.setOpacity(n, 128); }, 39, 39, 128},
        // Script may write a local matrix itself and ask only for the world matrix.
        SettledChange{"LastLocalMatrixWritten", 39,
                      [](Tree& t, Unit& unit, NodeProxy* n) {
                          unit.localMat[n->getIndex() * 16 + 12] = 7;
                          // Asking for the local transform as well would rebuild the matrix from
                          // trs and put 39 back over the 7.
                          t.dirty(n) |= NodeFlags::WORLD_TRANSFORM;
                      },
                      39, 7, 255}),
    [](const ::testing::TestParamInfo<SettledChange>& info) { return std::string(info.param.name); });

TEST(MatrixPassesLevels, InsertingPastTheListsCreatesTheMissingOnes) {
    MatrixPasses passes;
    EXPECT_EQ(passes.getLevels().size(), 3u);
    // Lists are indexed by level, so level 7 needs eight of them, 0 to 7; the ones created in
    // between stay empty.
    passes.insertNodeLevel(7, LevelLinks());
    EXPECT_EQ(passes.getLevels().size(), 8u);
    EXPECT_EQ(passes.getLevels()[7].size(), 1u);
    // Level 20 lies beyond the eight lists, so there is nothing to take out and the call just has
    // to return.
    passes.removeNodeLevel(20, nullptr);
}

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
