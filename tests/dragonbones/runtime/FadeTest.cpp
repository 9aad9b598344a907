// Fades on the demo's loading armature: its "hide" animation lasts no time at all and every
// animation fades in over 0.2 s by its data. Where the oracle differs (no start for a
// zero-duration state faded in), these hold the runtime's own behaviour; slot colours during
// fades are held to the oracle by the corpus and plays.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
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

// A state fading in rests until its fade completes and starts then; one that lasts no time
// is complete from its first frame and reports no completion.
TEST_F(FadeTest, AZeroDurationAnimationFadedInStartsAtTheFadesEnd) {
    armature->getAnimation()->play("idle", 0);
    advance(10);
    heard.clear();
    armature->getAnimation()->fadeIn("hide", 0.2f, 1);
    advance(14);
    const std::vector<std::string> expected = {"fadeInComplete hide @22", "start hide @22"};
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace dragonBones
