// Fades on the demo's loading armature: its "hide" animation lasts no time at all and every
// animation fades in over 0.2 s by its data. Where the oracle differs (no events for a
// zero-duration state faded in; slot colours eased by the number of frames in the fade),
// these hold the runtime's own behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/Slot.h"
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
// is complete from its first frame, and says so only once it has started.
TEST_F(FadeTest, AZeroDurationAnimationFadedInStartsAtTheFadesEndAndCompletesAfter) {
    armature->getAnimation()->play("idle", 0);
    advance(10);
    heard.clear();
    armature->getAnimation()->fadeIn("hide", 0.2f, 1);
    advance(14);
    const std::vector<std::string> expected = {"fadeInComplete hide @22", "start hide @22", "complete hide @22"};
    EXPECT_EQ(heard, expected);
}

// During a fade a slot's colour is the states' colours mixed by their weights, the same at
// any frame rate: the fade's length is in seconds.
TEST_F(FadeTest, ASlotsColourDuringAFadeMovesWithTheFadeWeightAtAnyFrameRate) {
    struct Case {
        float timeScale;
        int framesPerFade;
    };
    for (const Case& c : {Case{1.0f, 12}, Case{0.5f, 24}, Case{0.25f, 48}}) {
        SCOPED_TRACE(c.timeScale);
        armature->getAnimation()->timeScale = c.timeScale;
        armature->getAnimation()->play("hide", 0);  // slot 1 keyed to alpha 0
        advance(2);
        armature->getAnimation()->fadeIn("idle", 0.2f, 0);  // slot 1 keyed to alpha 0.5 at its start
        for (int step = 1; step < c.framesPerFade; ++step) {
            advance(1);
            const float weight = static_cast<float>(step) / static_cast<float>(c.framesPerFade);
            EXPECT_NEAR(armature->getSlot("1")->_colorTransform.alphaMultiplier, 0.5f * weight, 1e-4f) << step;
        }
    }
}

}  // namespace
}  // namespace dragonBones
