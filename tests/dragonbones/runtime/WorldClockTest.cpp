/*
 * Checks how a WorldClock passes scaled time on to the objects it holds, and how it keeps their
 * back pointers in step when they are added, removed or cleared. Most tests put a small recording
 * object into a clock, advance the clock and read back the steps received. The others nest clocks
 * to test scaling and the refusal of cycles, or drive a real armature through the runtime's own
 * clock to see when a disposed one goes back to its pool.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"

namespace dragonBones {
namespace {

// Records the time it is advanced by.
class Recorder : public IAnimatable {
public:
    std::vector<float> steps;
    // Written through setClock, so a test can read here what the clock set when it took or let go
    // of the object.
    WorldClock* clock = nullptr;
    // Runs after the step has been recorded and lets a test change the clock in the middle of an
    // advance. It may stay empty; calling an empty std::function would throw, hence the check in
    // advanceTime.
    std::function<void()> onAdvance;
    void advanceTime(float passedTime) override {
        steps.push_back(passedTime);
        if (onAdvance) onAdvance();
    }
    WorldClock* getClock() const override { return clock; }
    void setClock(WorldClock* value) override { clock = value; }
};

TEST(WorldClockTest, AdvancesWhatItHoldsByScaledTime) {
    Recorder a, b;  // outlive the clock that holds them
    WorldClock clock;
    EXPECT_TRUE(clock.add(&a));
    EXPECT_TRUE(clock.add(&a));  // held once
    clock.add(&b);
    EXPECT_EQ(a.clock, &clock);
    clock.timeScale = 0.5f;
    clock.advanceTime(0.1f);
    // Exact comparison is sound, since halving a float only changes its exponent: 0.1f * 0.5f is
    // 0.05f. The single entry also shows that adding the object twice did not advance it twice.
    EXPECT_EQ(a.steps, std::vector<float>{0.05f});
    EXPECT_EQ(b.steps.size(), 1u);
    EXPECT_FLOAT_EQ(clock.time, 0.05f);
    clock.remove(&b);
    EXPECT_FALSE(clock.contains(&b));
    EXPECT_EQ(b.clock, nullptr);
    clock.advanceTime(0.1f);
    // Still the one step from before the removal.
    EXPECT_EQ(b.steps.size(), 1u);
    clock.clear();
    EXPECT_FALSE(clock.contains(&a));
    EXPECT_EQ(a.clock, nullptr);
}

TEST(WorldClockTest, NestedClocksMultiplyTheirScales) {
    Recorder leaf;
    WorldClock outer, inner;
    outer.timeScale = 2.0f;
    inner.timeScale = 0.25f;
    ASSERT_TRUE(outer.add(&inner));
    inner.add(&leaf);
    // The scales multiply on the way down: 1.0 * 2.0 * 0.25 = 0.5.
    outer.advanceTime(1.0f);
    ASSERT_EQ(leaf.steps.size(), 1u);
    EXPECT_FLOAT_EQ(leaf.steps[0], 0.5f);
    EXPECT_EQ(inner.getClock(), &outer);
}

TEST(WorldClockTest, AClockNeverHoldsItself) {
    WorldClock a, b, c;
    // The refusals below print a message; it is captured so that the test can look for it at the
    // end.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.add(&a));
    ASSERT_TRUE(a.add(&b));
    ASSERT_TRUE(b.add(&c));
    EXPECT_FALSE(c.add(&a));  // a -> b -> c -> a
    // Setting the clock directly must be refused like add, and must leave the earlier links alone:
    // c still belongs to b, and a to none.
    c.setClock(&c);
    a.setClock(&c);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(c.contains(&a));
    EXPECT_EQ(a.getClock(), nullptr);
    EXPECT_EQ(c.getClock(), &b);
    // If the cycle had been accepted, this call would go round a, b and c without end.
    a.advanceTime(1.0f);  // ends
    EXPECT_NE(output.find("can not hold itself"), std::string::npos);
}

TEST(WorldClockTest, RemovingDuringAnAdvanceSkipsTheRemoved) {
    Recorder first, second;
    WorldClock clock;
    // The first recorder is added before the second, so this removes the second while the clock
    // still has it ahead in the same advance.
    first.onAdvance = [&]() { clock.remove(&second); };
    clock.add(&first);
    clock.add(&second);
    clock.advanceTime(0.1f);
    EXPECT_TRUE(second.steps.empty());
    EXPECT_FALSE(clock.contains(&second));
}

TEST(WorldClockTest, TheRuntimeAdvancesItsClockAndReturnsDisposedArmatures) {
    HeadlessFactory factory;
    ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/generated_ske.json"), "data"));
    Armature* armature = factory.buildArmature("gen", "data");
    ASSERT_NE(armature, nullptr);
    DragonBones& runtime = *factory.getDragonBonesInstance();
    runtime.getClock()->add(armature);
    EXPECT_EQ(armature->getClock(), runtime.getClock());
    // A step of zero moves no animation forward but still makes the armature compute its pose.
    runtime.advanceTime(0.0f);
    EXPECT_NE(armature->getBone("hand")->globalTransformMatrix.tx, 0.0f);  // posed by the clock
    armature->dispose();
    EXPECT_FALSE(armature->_isInPool);  // locked until the next advance
    runtime.advanceTime(0.0f);
    // The object is read after its return, which works because a pooled object stays allocated.
    EXPECT_TRUE(armature->_isInPool);
    EXPECT_FALSE(runtime.getClock()->contains(armature));
}

TEST(WorldClockTest, TheStaticClockIsOne) {
    EXPECT_EQ(WorldClock::getStaticClock(), WorldClock::getStaticClock());
}

}  // namespace
}  // namespace dragonBones
