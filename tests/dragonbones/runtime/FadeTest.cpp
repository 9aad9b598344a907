// Fades on the demo's loading armature: its "hide" animation lasts no time at all and every
// animation fades in over 0.2 s by its data. Slot colours during fades are held to the oracle
// by the corpus and plays.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"

namespace dragonBones {
namespace {

class FadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/real/progress_bar_ske.json"), "data"));
        armature = factory.buildArmature("loading", "data");
        ASSERT_NE(armature, nullptr);
        factory.getDragonBonesInstance()->getClock()->add(armature);
        for (const char* type : {EventObject::START, EventObject::COMPLETE, EventObject::FADE_IN_COMPLETE}) {
            armature->getProxy()->addDBEventListener(type, [this](EventObject* event) {
                heard.push_back(event->type + " " + event->animationState->name + " @" + std::to_string(frame));
            });
        }
    }
    // Events reach listeners at the advance after the one that raised them.
    void advance(int frames) {
        for (int i = 0; i < frames; ++i, ++frame) factory.getDragonBonesInstance()->advanceTime(1.0f / 60.0f);
    }

    HeadlessFactory factory;
    Armature* armature = nullptr;
    std::vector<std::string> heard;
    int frame = 0;
};

// A state fading in rests until its fade completes and starts then; one that lasts no time,
// whose time never moves after its first frame, reports no start, and being complete from its
// first frame, no completion either.
TEST_F(FadeTest, AZeroDurationAnimationFadedInReportsNoStart) {
    armature->getAnimation()->play("idle", 0);
    advance(10);
    heard.clear();
    armature->getAnimation()->fadeIn("hide", 0.2f, 1);
    advance(14);
    const std::vector<std::string> expected = {"fadeInComplete hide @22"};
    EXPECT_EQ(heard, expected);
}

// A state told to fade out folds the rotations it sampled within half a turn either way; a
// playhead that goes on playing samples the whole turns of the first key (400 degrees) again.
// The oracle's matrices of bone b one frame into the fade.
TEST(FadeOutTurnsTest, FoldedRotationsHoldOnlyWhileThePlayheadDoes) {
    struct Case {
        bool holdsPlayhead;
        float a, b;
    };
    for (const Case& c : {Case{true, 0.707107f, 0.707107f}, Case{false, 0.952248f, -0.305326f}}) {
        SCOPED_TRACE(c.holdsPlayhead ? "held" : "playing");
        HeadlessFactory factory;
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/fades_ske.json"), "data"));
        Armature* armature = factory.buildArmature("arm", "data");
        ASSERT_NE(armature, nullptr);
        factory.getDragonBonesInstance()->getClock()->add(armature);
        AnimationState* state = armature->getAnimation()->play("turn", 0);
        ASSERT_NE(state, nullptr);
        for (int i = 0; i < 3; ++i) factory.getDragonBonesInstance()->advanceTime(1.0f / 60.0f);
        state->fadeOut(0.1f, c.holdsPlayhead);
        factory.getDragonBonesInstance()->advanceTime(1.0f / 60.0f);
        const Matrix& global = armature->getBone("b")->globalTransformMatrix;
        EXPECT_NEAR(global.a, c.a, 1e-4f);
        EXPECT_NEAR(global.b, c.b, 1e-4f);
    }
}

}  // namespace
}  // namespace dragonBones
