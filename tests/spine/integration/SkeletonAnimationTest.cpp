// Animation of a skeleton renderer: time scales and pause, set and queued animations,
// the order in which entry and state listeners hear an entry end, replaced state data,
// and destruction, which runs inside finalizers and must call no listener.
#include "SpineTestData.h"

#include "foundation/AutoreleasePool.h"
#include "middleware/MiddlewareManager.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TrackEntry.h"
#include "tests/renderer/core/RendererTestSupport.h"
#include "tests/renderer/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

// Drives a SkeletonAnimation by hand, without a scene, over a skeleton with one slot and the two
// short animations below. Listeners made by record() append a label to heard, so comparing that
// list checks which listeners ran and in what order. The fixture holds one reference to the
// animation; a test that releases it early must set the pointer to null, or TearDown would release
// it again. The global time scale and the middleware manager belong to the process, so TearDown
// resets them.
const char* const kAnimations =
    "\"move\":{\"bones\":{\"b0\":{\"translate\":[{\"time\":0,\"x\":10},{\"time\":1,\"x\":20}]}}},"
    "\"blink\":{\"bones\":{\"b0\":{\"translate\":[{\"time\":0,\"y\":5},{\"time\":0.1,\"y\":5}]}}}";

class SkeletonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        loaded = std::make_unique<LoadedSkeleton>(skeletonJson({{"quad", 1, 2}}, kAnimations), nullptr);
        // A fatal failure here skips the test body and leaves animation null, which TearDown
        // allows for.
        ASSERT_NE(loaded->data, nullptr) << loaded->error;
        animation = new spine::SkeletonAnimation();
        animation->initWithSkeleton(new spine::Skeleton(loaded->data), true);
    }
    void TearDown() override {
        if (animation != nullptr) animation->release();
        spine::SkeletonAnimation::setGlobalTimeScale(1);
        middleware::MiddlewareManager::destroyInstance();
    }
    // The listener keeps its own copy of the label but points back to the fixture, so it must not
    // be called once the fixture is gone.
    spine::EntryListener record(const std::string& what) {
        return [this, what](spine::TrackEntry*) { heard.push_back(what); };
    }
    float boneX() { return animation->findBone("b0")->getX(); }

    // Owns the data the skeleton is built on. It is destroyed after TearDown has released the
    // animation, so the data outlives its user.
    std::unique_ptr<LoadedSkeleton> loaded;
    spine::SkeletonAnimation* animation = nullptr;
    std::vector<std::string> heard;
};

TEST_F(SkeletonAnimationTest, BothTimeScalesScaleTheFrameTime) {
    spine::SkeletonAnimation::setGlobalTimeScale(2);
    animation->setTimeScale(0.5f);
    spine::TrackEntry* entry = animation->setAnimation(0, "move", true);
    ASSERT_NE(entry, nullptr);
    animation->update(0.1f);
    // 0.1 s times the global 2 times the animation's own 0.5 is 0.1 s, for the track and the
    // skeleton's clock alike.
    EXPECT_FLOAT_EQ(entry->getTrackTime(), 0.1f);
    EXPECT_FLOAT_EQ(animation->getSkeleton()->getTime(), 0.1f);
}

TEST_F(SkeletonAnimationTest, APausedSkeletonNeitherAdvancesNorCallsListeners) {
    spine::TrackEntry* entry = animation->setAnimation(0, "blink", false);
    animation->setCompleteListener(record("complete"));
    animation->paused(true);
    // Blink lasts 0.1 s, so this step would complete it if the pause were ignored; the same step
    // after the pause does.
    animation->update(0.5f);
    EXPECT_EQ(entry->getTrackTime(), 0);
    EXPECT_TRUE(heard.empty());
    animation->paused(false);
    animation->update(0.5f);
    EXPECT_EQ(heard, (std::vector<std::string>{"complete"}));
}

TEST_F(SkeletonAnimationTest, SetAnimationPosesAtOnceAndAMissingNameChangesNothing) {
    spine::TrackEntry* entry = animation->setAnimation(0, "move", false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(animation->getCurrent(0), entry);
    // No update has run yet: the bone's own x of 1 plus the 10 of the first key gives 11.
    EXPECT_FLOAT_EQ(boneX(), 11);
    renderer::test::CapturedLog log;
    EXPECT_EQ(animation->setAnimation(0, "fly", false), nullptr);
    EXPECT_EQ(animation->addAnimation(0, "fly", false, 0), nullptr);
    // One line for each of the two failed calls.
    EXPECT_EQ(renderer::test::countLines(log.text(), "Spine: Animation not found: fly"), 2u);
    EXPECT_EQ(animation->getCurrent(0), entry);
    // A track number past the last one or below 0 gives null instead of reading outside the list.
    EXPECT_EQ(animation->getCurrent(5), nullptr);
    EXPECT_EQ(animation->getCurrent(-1), nullptr);
}

// A single clearTrack raises both events. The end event goes to the entry's listener and then to
// the state's before the dispose event begins.
TEST_F(SkeletonAnimationTest, AnEntryEndsToItsOwnListenersFirstThenTheStates) {
    animation->setEndListener(record("state end"));
    animation->setDisposeListener(record("state dispose"));
    spine::TrackEntry* entry = animation->setAnimation(0, "move", true);
    animation->setTrackEndListener(entry, record("entry end"));
    animation->setTrackDisposeListener(entry, record("entry dispose"));
    animation->clearTrack(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"entry end", "state end", "entry dispose", "state dispose"}));
}

TEST_F(SkeletonAnimationTest, EachKindReachesItsListenerAndEmptyListenersAreSkipped) {
    animation->setCompleteListener(record("complete"));
    // Setting the animation raises a start event, which has to pass over this empty listener.
    animation->setStartListener(nullptr);
    spine::TrackEntry* entry = animation->setAnimation(0, "blink", false);
    // The start was heard when the animation was set, before this listener.
    animation->setTrackStartListener(entry, record("entry start"));
    animation->setTrackCompleteListener(entry, record("entry complete"));
    // A second setter keeps the entry's other listeners.
    animation->setTrackEndListener(entry, nullptr);
    // Longer than the 0.1 s of blink, so the entry completes, once because it does not loop.
    animation->update(0.2f);
    EXPECT_EQ(heard, (std::vector<std::string>{"entry complete", "complete"}));
}

TEST_F(SkeletonAnimationTest, ReplacedStateDataKeepsTheListenersAndStaysTheCallers) {
    spine::AnimationStateData data(loaded->data);
    animation->setEndListener(record("end"));
    // The end listener was set before this call and must still be heard from the state that uses
    // the new data.
    animation->setAnimationStateData(&data);
    EXPECT_EQ(animation->getState()->getData(), &data);
    animation->setAnimation(0, "move", true);
    animation->clearTracks();
    EXPECT_EQ(heard, (std::vector<std::string>{"end"}));
    // Released here and not in TearDown, because data is a local and would be gone by then while
    // the state still pointed to it.
    animation->release();
    animation = nullptr;
    // Reads the data after the release, to show that the animation did not take it over and delete
    // it.
    EXPECT_EQ(data.getSkeletonData(), loaded->data);
}

TEST_F(SkeletonAnimationTest, NoStateDataAndNoEntryChangeNothing) {
    spine::AnimationState* state = animation->getState();
    spine::AnimationStateData* data = state->getData();
    animation->setAnimationStateData(nullptr);
    EXPECT_EQ(animation->getState(), state);
    // A state made anew may take the freed one's address: its data tells them apart.
    EXPECT_EQ(animation->getState()->getData(), data);
    // Setting a listener on a null entry does nothing; the setAnimation call below shows that the
    // animation still works afterwards.
    animation->setTrackEndListener(nullptr, record("end"));
    animation->setTrackEventListener(nullptr, [](spine::TrackEntry*, spine::Event*) {});
    EXPECT_NE(animation->setAnimation(0, "move", true), nullptr);
}

TEST_F(SkeletonAnimationTest, DestructionFreesEntryListenersWithoutCallingAny) {
    animation->setEndListener(record("state end"));
    spine::TrackEntry* entry = animation->setAnimation(0, "move", true);
    animation->setTrackEndListener(entry, record("entry end"));
    animation->setTrackDisposeListener(entry, record("entry dispose"));
    // Queued 5 s ahead, so destruction meets an entry that has not started as well as the one
    // playing.
    animation->addAnimation(0, "blink", false, 5);
    animation->release();
    animation = nullptr;
    EXPECT_TRUE(heard.empty());
}

TEST_F(SkeletonAnimationTest, AnEmptyAnimationHasNoStateAndNoSkeleton) {
    // Must exist before create(), whose result the test does not release itself; the pool keeps
    // the object alive until the test ends.
    AutoreleasePool pool("animation test pool");
    spine::SkeletonAnimation* empty = spine::SkeletonAnimation::create();
    EXPECT_EQ(empty->getState(), nullptr);
    EXPECT_EQ(empty->setAnimation(0, "move", true), nullptr);
    EXPECT_EQ(empty->setEmptyAnimation(0, 0.1f), nullptr);
    empty->clearTracks();
    empty->update(0.1f);
    renderer::test::CapturedLog log;
    // No data is recorded under this name, so the call logs one line with the uuid and the object
    // stays empty.
    empty->initWithUUID("nobody");
    EXPECT_EQ(renderer::test::countLines(log.text(), "nobody"), 1u);
    empty->initWithSkeleton(nullptr);
    EXPECT_EQ(empty->getSkeleton(), nullptr);
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
