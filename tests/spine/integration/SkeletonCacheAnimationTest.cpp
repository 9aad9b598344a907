// Cache-mode playback: listener timing against the baked frames, looping, the queue and
// its delays, pause and time scale, skin changes shared by every player of a cache, names
// and uuids without data, and what render copies into the mesh buffers.
#include "CacheScene.h"

#include "middleware/IOBuffer.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Pass.h"
#include "renderer/scene/CustomAssembler.h"
#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheAnimation.h"
#include "spine/integration/SkeletonCacheMgr.h"
#include "spine/runtime/AnimationState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

using spine::SkeletonCacheAnimation;

// Plays cached animations in fixed time steps and compares what the listeners heard, numbered by
// update, with the frame index shown. Frames are baked into a SkeletonCache as playback reaches
// them. Players of one uuid share that cache unless made with share false, so clearing it through
// one player shows in the others. A test records its data first and then makes players, whose
// listeners all write to heard.
class SkeletonCacheAnimationTest : public CacheScene {
protected:
    // Players go first, while the scene and the recorded data they were made over still stand.
    void TearDown() override {
        for (SkeletonCacheAnimation* player : players) player->release();
        players.clear();
        CacheScene::TearDown();
    }
    // The fixture keeps the reference and releases it in TearDown, so tests must not release a
    // player themselves.
    SkeletonCacheAnimation* makePlayer(bool share = true, const std::string& uuid = "hero") {
        auto* player = new SkeletonCacheAnimation(uuid, share);
        players.push_back(player);
        player->setStartListener(listener("start"));
        player->setEndListener(listener("end"));
        player->setCompleteListener(listener("complete"));
        return player;
    }
    SkeletonCacheAnimation::AnimationListener listener(const std::string& kind) {
        return [this, kind](std::string name) { heard.push_back(kind + " " + name); };
    }
    // What each of count updates of dt made the listeners hear, by update number from 1.
    std::vector<std::string> play(SkeletonCacheAnimation* player, int count, float dt = 0.1f) {
        std::vector<std::string> log;
        for (int i = 1; i <= count; ++i) {
            // Drops what was heard before the update, for instance during setAnimation, so the log
            // holds just what updates caused.
            heard.clear();
            player->update(dt);
            for (const std::string& line : heard) log.push_back(std::to_string(i) + " " + line);
        }
        heard.clear();
        return log;
    }

    std::vector<SkeletonCacheAnimation*> players;
    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(SkeletonCacheAnimationTest, PlayingOnceStartsAtTheFirstUpdateAndEndsWhereTheFramesEnd) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    SkeletonCacheAnimation* player = makePlayer();
    player->setAnimation("walk", false);
    EXPECT_EQ(player->getFrameIndex(), 0);
    // Setting the animation calls no listener; the start is reported by the first update.
    EXPECT_TRUE(heard.empty());
    std::vector<int> indexes;
    Heard log;
    for (int i = 1; i <= 5; ++i) {
        Heard step = play(player, 1);
        // play() counts from 1 on each call, so its one-character number is cut off and replaced
        // by this loop's: "1 end walk" becomes "5 end walk".
        for (const std::string& line : step) log.push_back(std::to_string(i) + line.substr(1));
        indexes.push_back(player->getFrameIndex());
    }
    EXPECT_EQ(log, (Heard{"1 start walk", "5 end walk", "5 complete walk"}));
    // The float floor of 0.1 / (1/60) is 6; at update 5 index 29 passes the last of the 28
    // frames, and the last one stays shown.
    EXPECT_EQ(indexes, (std::vector<int>{6, 12, 18, 24, 27}));
    EXPECT_EQ(player->getCachedAnimation()->getFrameCount(), 28u);
    EXPECT_TRUE(player->isAnimationComplete());
    // A finished player keeps its last frame and reports nothing more.
    EXPECT_EQ(play(player, 5), Heard{});
    EXPECT_EQ(player->getFrameIndex(), 27);
    // Frames cleared under a finished player are baked whole again at its next update.
    player->updateAllAnimationCache();
    EXPECT_EQ(play(player, 1), Heard{});
    EXPECT_EQ(player->getCachedAnimation()->getFrameCount(), 28u);
}

// The listener runs inside update 5. What it sets must survive the rest of that update, which may
// neither mark the player complete nor leave the index at walk's last frame.
TEST_F(SkeletonCacheAnimationTest, AnAnimationSetByTheCompleteListenerStartsAtItsFirstFrame) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    SkeletonCacheAnimation* player = makePlayer();
    // Replaces the fixture's complete listener.
    player->setCompleteListener([player](std::string) { player->setAnimation("wave", false); });
    player->setAnimation("walk", false);
    play(player, 5);
    EXPECT_FALSE(player->isAnimationComplete());
    EXPECT_EQ(player->getFrameIndex(), 0);
}

TEST_F(SkeletonCacheAnimationTest, LoopingEndsAndCompletesEveryPassAndStartsOnce) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    SkeletonCacheAnimation* player = makePlayer();
    player->setAnimation("walk", true);
    // Each pass takes five updates, as playing once does. Time beyond the end is dropped and not
    // carried over, so the passes stay in step and update 15 leaves the index at 0.
    EXPECT_EQ(play(player, 15), (Heard{"1 start walk", "5 end walk", "5 complete walk", "10 end walk",
                                       "10 complete walk", "15 end walk", "15 complete walk"}));
    EXPECT_EQ(player->getFrameIndex(), 0);
    // For a looping animation the listeners report completion on each pass, but this flag stays
    // false.
    EXPECT_FALSE(player->isAnimationComplete());
}

TEST_F(SkeletonCacheAnimationTest, AQueuedAnimationStartsOnTheFirstUpdatePastItsDelay) {
    struct Case {
        float delay;
        // The last update that still shows walk's final frame. With a delay of 0.25 s, update 6
        // brings the wait to 0.1 s and update 7 to 0.2 s; update 8 reaches 0.3 s and sets wave, so
        // the value is 7.
        int lastWaitingUpdate;
        // Wave's 18 frames take three updates of six. Started at update 7 it ends at 9; started at
        // 9 its end lies beyond the loop.
        Heard heard;
    };
    // Updates 1-5 play walk; the queued wave (0.3 s, 18 frames) is taken at update 6 and set
    // once the waited time passes its delay; it starts at the update after.
    const Case cases[] = {
        {0.25f, 7, {"1 start walk", "5 end walk", "5 complete walk", "9 start wave"}},
        {0, 5, {"1 start walk", "5 end walk", "5 complete walk", "7 start wave", "9 end wave", "9 complete wave"}},
    };
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        SkeletonCacheAnimation* player = makePlayer();
        player->setAnimation("walk", false);
        player->addAnimation("wave", false, c.delay);
        Heard log;
        for (int i = 1; i <= 9; ++i) {
            for (const std::string& line : play(player, 1)) log.push_back(std::to_string(i) + line.substr(1));
            // While the delay runs the finished animation keeps its last frame.
            if (i >= 5 && i <= c.lastWaitingUpdate) {
                EXPECT_EQ(player->getFrameIndex(), 27) << i;
            }
        }
        EXPECT_EQ(log, c.heard);
    }
}

TEST_F(SkeletonCacheAnimationTest, PausedChangesNothingAndATimeScaleOfZeroRestartsEveryUpdate) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    SkeletonCacheAnimation* player = makePlayer();
    player->setAnimation("walk", false);
    player->paused(true);
    EXPECT_EQ(play(player, 3), Heard{});
    EXPECT_EQ(player->getFrameIndex(), 0);
    // A paused player bakes nothing either.
    EXPECT_EQ(player->getCachedAnimation()->getFrameCount(), 0u);
    player->paused(false);
    player->setTimeScale(0);
    // With a scale of 0 the played time stays at 0, and an update that begins there counts as a
    // start, so start is heard each time.
    EXPECT_EQ(play(player, 3), (Heard{"1 start walk", "2 start walk", "3 start walk"}));
    player->setTimeScale(2);
    // Set on SkeletonAnimation, yet it scales cached players too: 0.1 s times 2 times 0.5 is 0.1
    // s, which is index 6, since the updates at scale 0 added no time.
    spine::SkeletonAnimation::setGlobalTimeScale(0.5f);
    play(player, 1);
    spine::SkeletonAnimation::setGlobalTimeScale(1);
    EXPECT_EQ(player->getFrameIndex(), 6);
}

// Two players share one cache and the third has its own, so the third shows that clearing stops at
// the cache's edge.
TEST_F(SkeletonCacheAnimationTest, ASkinChangeClearsTheFramesOfEverySharer) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    SkeletonCacheAnimation* first = makePlayer();
    SkeletonCacheAnimation* second = makePlayer();
    SkeletonCacheAnimation* own = makePlayer(false);
    EXPECT_EQ(first->getSkeletonCache(), second->getSkeletonCache());
    EXPECT_NE(own->getSkeletonCache(), first->getSkeletonCache());
    for (SkeletonCacheAnimation* player : players) {
        player->setAnimation("walk", false);
        play(player, 2);
    }
    first->setSkin("default");
    // The frames are gone at once, before any update.
    EXPECT_EQ(second->getCachedAnimation()->getFrameCount(), 0u);
    // Two updates reach index 12, and frames 0 to 12 make 13.
    EXPECT_EQ(own->getCachedAnimation()->getFrameCount(), 13u);
    play(second, 1);
    // The third update reaches index 18. The cleared frames are baked again from the first one,
    // which makes 19 and not just the six new ones.
    EXPECT_EQ(second->getCachedAnimation()->getFrameCount(), 19u);
    // Changing an attachment clears the shared frames as a skin change does, this time through the
    // other player.
    EXPECT_TRUE(second->setAttachment("s0", "quad"));
    EXPECT_EQ(first->getCachedAnimation()->getFrameCount(), 0u);
}

TEST_F(SkeletonCacheAnimationTest, PastTheFramesOfACutRecordNothingIsDrawnOrReported) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    SkeletonCacheAnimation* player = makePlayer();
    // Node and effect are bound, so the empty result at the end comes from the lack of a frame and
    // not from a player that could not draw.
    player->bindNodeProxy(node);
    player->setEffect(effect);
    player->setAnimation("walk", false);
    // A stopped track never reports completion, so baking stops at the time limit.
    player->getSkeletonCache()->getState()->setTimeScale(0);
    // One step of 121 s, a second more than the 7200 frames at 60 per second can cover.
    EXPECT_EQ(play(player, 1, 121), Heard{"1 start walk"});
    EXPECT_EQ(player->getCachedAnimation()->getFrameCount(), 7200u);
    EXPECT_FALSE(player->getCachedAnimation()->complete);
    // The index follows the time past the last frame, since a record that is not complete has no
    // end to stop at.
    EXPECT_GT(player->getFrameIndex(), 7199);
    EXPECT_EQ(play(player, 2), Heard{});
    // Runs a frame without advancing time; no frame exists at the index, so nothing is handed to
    // the assembler.
    frame(0);
    EXPECT_EQ(assembler->getIACount(), 0u);
}

TEST_F(SkeletonCacheAnimationTest, NamesAndUuidsWithoutDataCallNothingAndDrawNothing) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    struct Case {
        const char* what;
        bool share;
        std::string uuid;
        std::string animation;
    };
    const Case cases[] = {{"unknown name", true, "hero", "fly"},
                          {"shared, no data", true, "nobody", "walk"},
                          {"private, no data", false, "nobody", "walk"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonCacheAnimation* player = makePlayer(c.share, c.uuid);
        player->bindNodeProxy(node);
        player->setEffect(effect);
        player->setAnimation(c.animation, false);
        // An unknown name and a uuid without data look the same to the caller: no cached
        // animation.
        EXPECT_EQ(player->getCachedAnimation(), nullptr);
        // The queue still moves on: the queued name is set once its delay has passed.
        player->addAnimation(c.animation, true, 0);
        // Three updates are enough for the queued name to be taken and set, and still no listener
        // may be called.
        EXPECT_EQ(play(player, 3), Heard{});
        frame();
        EXPECT_EQ(assembler->getIACount(), 0u);
        EXPECT_EQ(meshBuffer()->getVB().getCurPos(), 0u);
        // The player lives until TearDown, so it leaves the schedule before the next case runs its
        // own frame.
        player->stopSchedule();
    }
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
