// Events reach listeners at the runtime's next advance; what listeners do to their armature
// then cannot disturb the round being delivered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"

namespace dragonBones {
namespace {

// Two armatures built from the same data share one factory and one clock, so a test can see
// whether what happens to the first disturbs the second. Their place in armatures is the number
// after the @ in heard.
class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath("fixtures/real/progress_bar_ske.json"), "data"));
        for (int i = 0; i < 2; ++i) {
            Armature* armature = factory.buildArmature("progress_bar", "data");
            ASSERT_NE(armature, nullptr);
            factory.getDragonBonesInstance()->getClock()->add(armature);
            armatures.push_back(armature);
        }
    }
    void listen(Armature* armature, const char* type, std::function<void(EventObject*)> then = nullptr) {
        armature->getProxy()->addDBEventListener(type, [this, armature, then](EventObject* event) {
            // Recorded before the callback runs, so an event whose listener disposes the armature
            // still shows up in heard. The armature is told by its pointer: a start from the
            // second one reads "start@1".
            heard.push_back(event->type + "@" + std::to_string(armature == armatures[0] ? 0 : 1));
            if (then) then(event);
        });
    }
    // Moves the whole runtime by one step of 1/60 s. An event raised in one call is heard in the
    // next, so tests need at least two calls to see anything.
    void advance() { factory.getDragonBonesInstance()->advanceTime(1.0f / 60.0f); }

    HeadlessFactory factory;
    std::vector<Armature*> armatures;
    std::vector<std::string> heard;
};

// Both armatures play but only the first has a listener. The first advance raises its start and
// heard stays empty; the second delivers it.
TEST_F(EventQueueTest, OnlyHeardEventsAreQueuedAndArriveAtTheNextAdvance) {
    listen(armatures[0], EventObject::START);
    armatures[0]->getAnimation()->play("idle", 1);
    armatures[1]->getAnimation()->play("idle", 1);
    advance();
    EXPECT_TRUE(heard.empty());
    advance();
    EXPECT_EQ(heard, std::vector<std::string>{"start@0"});
}

// The first event of the round disposes armature 0, yet its own frame event and the start of
// armature 1 must still arrive, in the order they were raised.
TEST_F(EventQueueTest, AListenerThatDisposesItsArmatureLeavesTheRestOfTheRound) {
    listen(armatures[0], EventObject::START, [this](EventObject*) { armatures[0]->dispose(); });
    listen(armatures[0], EventObject::FRAME_EVENT);
    listen(armatures[1], EventObject::START);
    armatures[0]->getAnimation()->play("idle", 1);
    armatures[1]->getAnimation()->play("idle", 1);
    advance();
    advance();  // delivers the first frame's events; the disposed armature is returned next
    EXPECT_EQ(heard, (std::vector<std::string>{"start@0", "frameEvent@0", "start@1"}));
    advance();
    EXPECT_TRUE(armatures[0]->_isInPool);
    // A clock that still held the armature would go on advancing an object that is back in the
    // pool.
    EXPECT_FALSE(factory.getDragonBonesInstance()->getClock()->contains(armatures[0]));
}

TEST_F(EventQueueTest, AListenerThatReplaysQueuesForTheNextRound) {
    int replays = 0;
    listen(armatures[0], EventObject::START, [this, &replays](EventObject*) {
        // The first two starts raise the count to 1 and 2 and play again; the third makes it 3 and
        // stops, so the chain ends by itself.
        if (++replays < 3) armatures[0]->getAnimation()->play("idle", 1);
    });
    armatures[0]->getAnimation()->play("idle", 1);
    // Five advances leave room for the three starts to arrive one round after another.
    for (int i = 0; i < 5; ++i) advance();
    EXPECT_EQ(replays, 3);
}

TEST_F(EventQueueTest, CacheRatesThatWouldCacheTooManyFramesAreRefused) {
    // The refusal is reported on stdout, so the capture has to surround the call that triggers it.
    testing::internal::CaptureStdout();
    // The largest 32-bit unsigned value. Refusing it leaves the rate at 0, and the next call shows
    // that a usable rate is still accepted afterwards.
    armatures[0]->setCacheFrameRate(4294967295u);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(armatures[0]->getCacheFrameRate(), 0u);
    EXPECT_NE(output.find("refused"), std::string::npos);
    armatures[0]->setCacheFrameRate(24);
    EXPECT_EQ(armatures[0]->getCacheFrameRate(), 24u);
    // The child armature without a rate of its own takes it.
    advance();
    Armature* child = armatures[0]->getSlot("loading")->getChildArmature();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getCacheFrameRate(), 24u);
}

}  // namespace
}  // namespace dragonBones
