// The engine hooks run on each change a slot goes through, and only then.
#include <gtest/gtest.h>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"
#include "tools/dragonbones/HeadlessSlot.h"
#include "tools/dragonbones/PoseWriter.h"

namespace dragonBones {
namespace {

// Gives each test a newly built "gen" armature that has been advanced once by 0 seconds. The hook
// counters therefore already hold the calls of the first pose, and a test that wants only later
// calls has to use forget first.
class SlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/generated_ske.json"), "data"));
        ASSERT_TRUE(factory.loadTextureAtlasFile(fixturePath("fixtures/generated_tex.json"), "data"));
        armature = factory.buildArmature("gen", "data");
        ASSERT_NE(armature, nullptr);
        PoseWriter::dropPendingActions(*armature);
        armature->advanceTime(0.0f);
    }
    void TearDown() override {
        // gtest runs TearDown even when an ASSERT stopped SetUp early, and armature is then still
        // null.
        if (armature) armature->returnToPool();
    }
    // The cast is unchecked and relies on the armature having been built by HeadlessFactory. The
    // name must be one the armature has, as the result is dereferenced at once.
    HeadlessSlot& slot(const char* name) { return *static_cast<HeadlessSlot*>(armature->getSlot(name)); }
    static void forget(HeadlessSlot& slot) {
        // Taken by reference, so the slot's own counters are zeroed and not copies of them.
        for (auto& calls : slot.hookCalls) calls = 0;
    }

    // Outlives the armature's use: TearDown returns the armature before the fixture's members are
    // destroyed.
    HeadlessFactory factory;
    Armature* armature = nullptr;
};

TEST_F(SlotTest, FirstPoseRunsEveryHookOnce) {
    // The counters are not cleared here, because the calls of interest are those made during
    // SetUp.
    HeadlessSlot& second = slot("second");
    for (int hook : {HeadlessSlot::Frame, HeadlessSlot::Transform, HeadlessSlot::Visible, HeadlessSlot::Blend,
                     HeadlessSlot::Color}) {
        EXPECT_EQ(second.hookCalls[hook], 1u) << hook;
    }
    // Deform is checked on a mesh slot, since "second" is not asked about it above.
    EXPECT_EQ(slot("weighted_mesh").hookCalls[HeadlessSlot::Deform], 1u);
}

TEST_F(SlotTest, AStillArmatureCallsNoHook) {
    // (Slots below constrained bones are posed again every frame: the constraint reapplies.)
    HeadlessSlot& still = slot("s_b_plain_1111");
    forget(still);
    // Time does pass here, so the zeros below show that a hook needs a change and not merely a new
    // frame.
    armature->advanceTime(1.0f / 60.0f);
    for (unsigned int calls : still.hookCalls) EXPECT_EQ(calls, 0u);
}

TEST_F(SlotTest, EachChangeReachesItsHook) {
    // Each block below clears the counters, makes one change, advances by 0 seconds and reads that
    // change's counter, so no block sees the calls of the one before.
    HeadlessSlot& second = slot("second");
    forget(second);
    second.setDisplayIndex(0);
    armature->advanceTime(0.0f);
    EXPECT_EQ(second.hookCalls[HeadlessSlot::Frame], 1u);
    EXPECT_EQ(second.hookCalls[HeadlessSlot::Display], 0u);  // both displays are the slot itself

    forget(second);
    ColorTransform red;
    red.greenMultiplier = red.blueMultiplier = 0.0f;
    EXPECT_TRUE(second._setColor(red));
    // Setting the same colour again reports no change, and the Color hook still runs once for the
    // two calls.
    EXPECT_FALSE(second._setColor(red));
    armature->advanceTime(0.0f);
    EXPECT_EQ(second.hookCalls[HeadlessSlot::Color], 1u);

    forget(second);
    second.setVisible(false);
    armature->advanceTime(0.0f);
    EXPECT_EQ(second.hookCalls[HeadlessSlot::Visible], 1u);

    forget(second);
    // An index of -1 selects no display. Unlike the switch between two displays above, this
    // changes what is shown, so the Display hook has to run.
    second.setDisplayIndex(-1);
    armature->advanceTime(0.0f);
    EXPECT_EQ(second.hookCalls[HeadlessSlot::Display], 1u);  // nothing shown any more
}

TEST_F(SlotTest, MovingABoneMovesItsSlotsAndTheMeshesItWeighs) {
    HeadlessSlot& weighted = slot("weighted_mesh");
    HeadlessSlot& plain = slot("plain_mesh");
    // A copy and not a reference, because the advance below rewrites the slot's vertices.
    const std::vector<float> before = weighted.vertices;
    // Eight floats are four vertices of x and y, so index 0 is the x of the first vertex and index
    // 4 the x of the third.
    ASSERT_EQ(before.size(), 8u);
    forget(weighted);
    forget(plain);
    armature->getBone("mesh_b")->offset.rotation = 0.5f;
    // The rotation is written straight into a field, which by itself tells the bone nothing; this
    // call asks for the pose to be worked out again.
    armature->getBone("mesh_b")->invalidUpdate();
    armature->advanceTime(0.0f);
    EXPECT_EQ(weighted.hookCalls[HeadlessSlot::Deform], 1u);
    EXPECT_EQ(plain.hookCalls[HeadlessSlot::Transform], 0u);  // hangs on mesh_a, which stayed
    // The first vertex hangs on mesh_a alone; the third on mesh_b alone.
    EXPECT_FLOAT_EQ(weighted.vertices[0], before[0]);
    EXPECT_NE(weighted.vertices[4], before[4]);
}

TEST(SlotScaleTest, ScaleMultipliesEveryLengthOfTheData) {
    HeadlessFactory plain, doubled;
    const std::string text = readFixture("fixtures/generated_ske.json");
    // Parsed from text because this call takes the scale, 1 here and 2 below. Each factory keeps
    // its own data, so both can use the name "data".
    ASSERT_NE(plain.parseDragonBonesData(text.c_str(), "data", 1.0f), nullptr);
    ASSERT_NE(doubled.parseDragonBonesData(text.c_str(), "data", 2.0f), nullptr);
    Armature* one = plain.buildArmature("gen", "data");
    Armature* two = doubled.buildArmature("gen", "data");
    one->advanceTime(0.0f);
    two->advanceTime(0.0f);
    for (const Bone* bone : one->getBones()) {
        SCOPED_TRACE(bone->getName());
        const Matrix& a = bone->globalTransformMatrix;
        const Matrix& b = two->getBone(bone->getName())->globalTransformMatrix;
        // a and d carry turn and scale but no length, so they stay equal, while the offsets
        // double: a tx of 15 must become 30.
        EXPECT_NEAR(b.a, a.a, 1e-4f);
        EXPECT_NEAR(b.d, a.d, 1e-4f);
        EXPECT_NEAR(b.tx, 2.0f * a.tx, 1e-3f);
        EXPECT_NEAR(b.ty, 2.0f * a.ty, 1e-3f);
    }
    // These are references into the slots, so they must be read before the armatures go back to
    // the pool.
    const auto& small = static_cast<HeadlessSlot*>(one->getSlot("weighted_mesh"))->vertices;
    const auto& large = static_cast<HeadlessSlot*>(two->getSlot("weighted_mesh"))->vertices;
    ASSERT_EQ(small.size(), large.size());
    for (std::size_t i = 0; i < small.size(); ++i) EXPECT_NEAR(large[i], 2.0f * small[i], 1e-3f);
    one->returnToPool();
    two->returnToPool();
}

}  // namespace
}  // namespace dragonBones
