// Baking frames: records made on demand and only as far as asked, completion and the time
// limit, one partly baked animation at a time, segments and colour runs, clipping ranges
// across inactive and transparent slots, missing textures, and the shared caches by uuid.
#include "CacheScene.h"

#include "foundation/math/Mat4.h"
#include "spine/integration/AttachUtilBase.h"
#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheMgr.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "tests/renderer/core/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

using spine::SkeletonCache;

// Fixture holding one cache at a time. The member owns a reference, so a test that releases the
// cache itself must also set it to null, or TearDown would release it a second time.
class SkeletonCacheTest : public CacheScene {
protected:
    // The cache goes first, while the scene and the data it was built on still stand; only then
    // does the base class take those down.
    void TearDown() override {
        if (cache != nullptr) cache->release();
        cache = nullptr;
        CacheScene::TearDown();
    }
    // Records a skeleton with these slots under "hero" and builds a cache on it by uuid. The
    // fixture owns the result. Tests that call this in a loop first give back both the previous
    // cache and the count on "hero", so each case starts from its own data.
    SkeletonCache* makeCache(const std::vector<SlotSpec>& slots) {
        recordData("hero", skeletonJson(slots, kCacheAnimations));
        if (cache != nullptr) cache->release();
        cache = new SkeletonCache();
        cache->initWithUUID("hero");
        return cache;
    }
    // Bakes a single frame of "walk" and returns it. The record has to be asked for first, because
    // cacheFramesUpTo fills an existing record and makes none itself. Index 0 means one step, so
    // the pose is the one after 1/60 s.
    SkeletonCache::CachedFrame* firstFrame() {
        SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
        cache->cacheFramesUpTo("walk", 0);
        return walk->getFrame(0);
    }
    // The buffer's position counts bytes and an index takes two of them: one quad's 12 bytes give
    // 6 indices.
    static std::vector<uint16_t> indices(const SkeletonCache::CachedFrame& frame) {
        const auto* first = reinterpret_cast<const uint16_t*>(frame.indexBuffer.getBuffer());
        return std::vector<uint16_t>(first, first + frame.indexBuffer.getCurPos() / 2);
    }
    // A baked vertex is 24 bytes: 16 of position and texture coordinates, then 4 for the light
    // colour and 4 for the dark one. One quad's 96 bytes give 4 vertices.
    static size_t vertexCount(const SkeletonCache::CachedFrame& frame) { return frame.vertexBuffer.getCurPos() / 24; }

    SkeletonCache* cache = nullptr;
};

// Asking for a record bakes nothing: it starts empty and incomplete, and asking again returns the
// same pointer, which callers may therefore keep.
TEST_F(SkeletonCacheTest, RecordsAreMadeOnlyForKnownNamesAndOnceEach) {
    makeCache({{"quad"}});
    EXPECT_EQ(cache->getCachedAnimation("fly"), nullptr);
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(cache->getCachedAnimation("walk"), walk);
    EXPECT_EQ(walk->getFrameCount(), 0u);
    EXPECT_FALSE(walk->complete);
    // Nothing is baked, and no record appears, for names without one.
    cache->cacheFramesUpTo("fly", 5);
    cache->clearCachedAnimation("fly");
    EXPECT_EQ(cache->getCachedAnimation("fly"), nullptr);
    // An unknown name does not become the current animation either, so the name is still the empty
    // one from the start.
    EXPECT_EQ(cache->getCurrentAnimationName(), "");
}

// The steps share one record, so each row starts from the frames the row before it left behind.
TEST_F(SkeletonCacheTest, FramesAreBakedUpToTheAskedIndexOrToCompletion) {
    makeCache({{"quad"}});
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    struct Step {
        int upTo;
        size_t frames;
        bool complete;
    };
    // 0.46 s completes during the 28th step of 1/60 s; that step's frame is still kept.
    const Step steps[] = {{5, 6, false}, {5, 6, false}, {2, 6, false}, {-1, 28, true}, {-1, 28, true}, {100, 28, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.upTo);
        cache->cacheFramesUpTo("walk", step.upTo);
        EXPECT_EQ(walk->getFrameCount(), step.frames);
        EXPECT_EQ(walk->complete, step.complete);
    }
    // The total is counted in whole steps, so it comes to 28 / 60 = 0.4667 s and lies a little
    // past the animation's own 0.46 s.
    EXPECT_NEAR(walk->totalTime, 28 * SkeletonCache::FrameStep, 1e-5);
    // Frame i is the pose after i + 1 steps: b0 moves 100 units a second.
    EXPECT_NEAR(walk->getFrame(0)->bones[1].m[12], 100 * SkeletonCache::FrameStep, 1e-4);
    // bones[0] is the root, so bones[1] is b0, and m[12] is the matrix's x translation. Ten steps
    // at 100 units a second give 16.67.
    EXPECT_NEAR(walk->getFrame(9)->bones[1].m[12], 1000 * SkeletonCache::FrameStep, 1e-3);
    // Both ends are checked: with 28 frames the last valid index is 27, and a negative index gives
    // null as well.
    EXPECT_EQ(walk->getFrame(28), nullptr);
    EXPECT_EQ(walk->getFrame(-1), nullptr);
    // Reset also clears the completion flag and the total time; if either stayed, the next bake
    // would count on from the old run.
    walk->reset();
    EXPECT_EQ(walk->getFrameCount(), 0u);
    EXPECT_FALSE(walk->complete);
    EXPECT_EQ(walk->totalTime, 0);
}

// The animations of a cache are baked on one skeleton and one animation state. Leaving "walk" half
// done would lose the pose it has to continue from, so the switch to "wave" completes it first.
TEST_F(SkeletonCacheTest, APartlyBakedAnimationIsFinishedBeforeAnotherMovesTheSkeleton) {
    makeCache({{"quad"}});
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    SkeletonCache::CachedAnimation* wave = cache->getCachedAnimation("wave");
    cache->cacheFramesUpTo("walk", 3);
    // This one call bakes the 24 frames "walk" still lacks after its first 4, then the single
    // frame asked of "wave".
    cache->cacheFramesUpTo("wave", 0);
    EXPECT_TRUE(walk->complete);
    EXPECT_EQ(walk->getFrameCount(), 28u);
    EXPECT_EQ(cache->getCurrentAnimationName(), "wave");
    ASSERT_EQ(wave->getFrameCount(), 1u);
    // wave starts from its own first step: 90 degrees over 0.3 s.
    Mat4 expected;
    // The probe is a second skeleton on the same data, posed by hand, so the expected matrix owes
    // nothing to the bake. 90 degrees over 0.3 s is 300 a second, hence 5 degrees after one step.
    spine::Skeleton probe(cache->getSkeleton()->getData());
    probe.findBone("b0")->setRotation(300 * SkeletonCache::FrameStep);
    probe.updateWorldTransform();
    spine::AttachUtilBase::boneMatrix(*probe.findBone("b0"), &expected);
    // The whole matrix is compared. Had "walk" left b0 displaced, m[12] would show it even with
    // the rotation right.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(wave->getFrame(0)->bones[1].m[i], expected.m[i], 1e-4) << i;
}

// The limit is 7200 frames, which is 120 s at 60 steps a second. It ends a bake that would
// otherwise run on for good.
TEST_F(SkeletonCacheTest, BakingStopsAtTheTimeLimitWithoutCompletion) {
    makeCache({{"quad"}});
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    // The first frame is baked at normal speed, so the track is already running when the time
    // scale stops it.
    cache->cacheFramesUpTo("walk", 0);
    // A stopped track never reports completion.
    cache->getState()->setTimeScale(0);
    cache->cacheFramesUpTo("walk", -1);
    EXPECT_EQ(walk->getFrameCount(), 7200u);
    EXPECT_FALSE(walk->complete);
    // Asking again must not add to the record, neither by -1 nor by an index beyond the limit.
    cache->cacheFramesUpTo("walk", -1);
    cache->cacheFramesUpTo("walk", 8000);
    EXPECT_EQ(walk->getFrameCount(), 7200u);
}

// A segment is a run of vertices drawn with one texture and blend mode; a colour record is a run
// with one pair of colours. The two are cut independently, so a frame may have more of either.
TEST_F(SkeletonCacheTest, SegmentsFollowTextureAndBlendAndColourRecordsFollowColours) {
    struct Case {
        const char* what;
        std::vector<SlotSpec> slots;
        // Floats in each segment: a quad is 4 vertices of 6 floats, so 24.
        std::vector<int32_t> segmentFloats;
        std::vector<int> segmentBlends;
        // Ends of the colour runs, counted in floats from the start of the frame and not of the
        // segment. In the page and blend cases one run ending at 48 spans two segments of 24.
        std::vector<int32_t> colorEnds;
        std::vector<uint16_t> indices;
    };
    SlotSpec red{"quad"};
    red.color = "ff0000ff";
    SlotSpec darkBlue{"quad"}, darkGreen{"quad"};
    darkBlue.dark = "0000ff";
    darkGreen.dark = "00ff00";
    // Indices count from their segment's first vertex. Two quads in one segment give 0 to 3 and
    // then 4 to 7, while a new segment starts at 0 again.
    const Case cases[] = {
        {"one slot", {{"quad"}}, {24}, {0}, {24}, {0, 1, 2, 2, 3, 0}},
        {"same look and colour", {{"quad"}, {"grid"}}, {48}, {0}, {48}, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        {"same look, other colour", {{"quad"}, red}, {48}, {0}, {24, 48}, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        {"same look, other dark colour", {darkBlue, darkGreen}, {48}, {0}, {24, 48}, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        {"other page", {{"quad"}, {"other"}}, {24, 24}, {0, 0}, {48}, {0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 0}},
        {"other blend", {{"quad"}, {"quad", 0, 0, 1}}, {24, 24}, {0, 1}, {48}, {0, 1, 2, 2, 3, 0, 0, 1, 2, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeCache(c.slots);
        SkeletonCache::CachedFrame* frame = firstFrame();
        ASSERT_NE(frame, nullptr);
        std::vector<int32_t> floats;
        std::vector<int> blends;
        for (const SkeletonCache::CachedSegment& segment : frame->segments) {
            floats.push_back(segment.vertexFloatCount);
            blends.push_back(segment.blendMode);
            // A quad has 6 indices and 24 floats, so the ratio of 4 holds however many quads a
            // segment joins.
            EXPECT_EQ(segment.indexCount * 4, segment.vertexFloatCount) << "two triangles per quad";
            EXPECT_NE(segment.getTexture(), nullptr);
        }
        std::vector<int32_t> ends;
        for (const SkeletonCache::CachedColor& color : frame->colors) ends.push_back(color.vertexFloatEnd);
        EXPECT_EQ(floats, c.segmentFloats);
        EXPECT_EQ(blends, c.segmentBlends);
        EXPECT_EQ(ends, c.colorEnds);
        EXPECT_EQ(indices(*frame), c.indices);
        // One bone for each slot, plus the root.
        EXPECT_EQ(frame->getBoneCount(), c.slots.size() + 1);
        // The cache is given up before the count on "hero", and both before the next case records
        // other data under the same uuid.
        cache->release();
        cache = nullptr;
        spine::SkeletonDataMgr::getInstance()->releaseByUUID("hero");
    }
}

// The hex pairs are read as red, green, blue and alpha, so 80 becomes 128 in both green and alpha.
TEST_F(SkeletonCacheTest, ColourRecordsHoldTheSlotAndDarkColoursFrom0To255) {
    SlotSpec slot{"quad"};
    slot.color = "ff800080";
    slot.dark = "0000ff";
    makeCache({slot});
    SkeletonCache::CachedFrame* frame = firstFrame();
    ASSERT_EQ(frame->colors.size(), 1u);
    const SkeletonCache::CachedColor& color = frame->colors[0];
    EXPECT_NEAR(color.color.r, 255, 1e-3);
    EXPECT_NEAR(color.color.g, 128, 1e-3);
    EXPECT_NEAR(color.color.a, 128, 1e-3);
    EXPECT_NEAR(color.darkColor.b, 255, 1e-3);
    EXPECT_EQ(color.darkColor.a, 0);
    const uint8_t* vertex = frame->vertexBuffer.getBuffer();
    // The colours sit in bytes 16 to 23, light then dark. Green stays 128 beside an alpha of 128,
    // which shows that the bytes are not premultiplied; that would have made it about 64.
    EXPECT_EQ(std::vector<uint8_t>(vertex + 16, vertex + 24), (std::vector<uint8_t>{255, 128, 0, 128, 0, 0, 255, 0}));
}

// The slot between the clip and the quad draws nothing in either case. What differs is whether
// passing over it ends the clip range before the last quad is reached.
TEST_F(SkeletonCacheTest, AnInactiveSlotKeepsTheClipRangeOpenAndATransparentOneEndsIt) {
    struct Case {
        const char* what;
        bool inactive;
        bool clipped;
    };
    // The clip triangle cuts the quad of s2 (into more than its 4 vertices) only while its
    // range is open.
    const Case cases[] = {{"inactive bone", true, true}, {"alpha 0", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotSpec clip{"clip"};
        // Half of the 16 x 16 quad, cut along its diagonal, so an open range is bound to change
        // the quad's vertices.
        clip.clipPolygon = {-8, -8, 8, -8, -8, 8};
        SlotSpec between{"quad"};
        if (!c.inactive) between.color = "ffffff00";
        makeCache({clip, between, {"quad"}});
        // b1 carries the middle slot. It has to be inactive before the first bake, since a baked
        // frame is not made again.
        if (c.inactive) cache->findBone("b1")->setActive(false);
        SkeletonCache::CachedFrame* frame = firstFrame();
        // The middle slot adds no vertices, so exactly 4 means the last quad came through whole.
        EXPECT_EQ(vertexCount(*frame) != 4, c.clipped);
        cache->release();
        cache = nullptr;
        spine::SkeletonDataMgr::getInstance()->releaseByUUID("hero");
    }
}

// A frame with nothing to show still takes its place, so frame indices keep matching time. It
// holds no bones either.
TEST_F(SkeletonCacheTest, ATransparentSkeletonBakesEmptyFramesThatCount) {
    makeCache({{"quad"}});
    cache->getSkeleton()->getColor().a = 0;
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    cache->cacheFramesUpTo("walk", 2);
    ASSERT_EQ(walk->getFrameCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(walk->getFrame(i)->getBoneCount(), 0u);
        EXPECT_TRUE(walk->getFrame(i)->segments.empty());
        EXPECT_TRUE(walk->getFrame(i)->colors.empty());
    }
}

// The page must lose its texture before the skeleton is made from it.
TEST_F(SkeletonCacheTest, AttachmentsWithoutTextureAreSkippedWithOneLinePerCache) {
    page2.reset(new PageTexture(nullptr, "page2.png", 12));
    makeCache({{"other"}, {"quad"}});
    renderer::test::CapturedLog log;
    cache->getCachedAnimation("walk");
    cache->cacheFramesUpTo("walk", 3);
    // Four frames each meet the missing texture, yet the cache reports it once.
    EXPECT_EQ(renderer::test::countLines(log.text(), "has no texture"), 1u);
    SkeletonCache::CachedFrame* frame = cache->getCachedAnimation("walk")->getFrame(3);
    ASSERT_EQ(frame->segments.size(), 1u);
    EXPECT_EQ(vertexCount(*frame), 4u);
}

// Clearing empties the records but does not delete them, so the pointers taken before it are still
// good. The current animation stays current too.
TEST_F(SkeletonCacheTest, ClearingResetsRecordsAndTheCurrentOneIsBakedAgainFirst) {
    makeCache({{"quad"}});
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    SkeletonCache::CachedAnimation* wave = cache->getCachedAnimation("wave");
    cache->cacheFramesUpTo("walk", -1);
    cache->cacheFramesUpTo("wave", 3);
    cache->clearAllCachedAnimations();
    EXPECT_EQ(walk->getFrameCount(), 0u);
    EXPECT_EQ(wave->getFrameCount(), 0u);
    EXPECT_EQ(cache->getCurrentAnimationName(), "wave");
    // "wave" is still current and now incomplete, so it is baked through before "walk" gets its
    // one frame.
    cache->cacheFramesUpTo("walk", 0);
    EXPECT_TRUE(wave->complete);
    EXPECT_EQ(walk->getFrameCount(), 1u);
    // Clearing one animation leaves the others' frames alone, even when the cleared one is
    // current.
    cache->clearCachedAnimation("walk");
    EXPECT_EQ(walk->getFrameCount(), 0u);
    EXPECT_TRUE(wave->complete);
}

// A cleared animation is baked again into the memory its frames held, with the same bytes:
// clearing for a new skin or attachment neither grows the memory nor changes a frame.
TEST_F(SkeletonCacheTest, BakingAgainAfterAClearReusesTheFramesMemoryForTheSameBytes) {
    makeCache({{"quad"}, {"grid"}, {"other"}, {"turned"}});
    SkeletonCache::CachedAnimation* walk = cache->getCachedAnimation("walk");
    std::vector<std::vector<uint8_t>> bakes;
    std::vector<size_t> held;
    // The clear in the first round meets an empty record and changes nothing, so that bake is the
    // one that first takes up memory.
    for (int bake = 0; bake < 3; ++bake) {
        cache->clearCachedAnimation("walk");
        cache->cacheFramesUpTo("walk", -1);
        ASSERT_GT(walk->getFrameCount(), 1u);
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < walk->getFrameCount(); ++i) {
            const SkeletonCache::CachedFrame& frame = *walk->getFrame(static_cast<int>(i));
            const auto* bones = reinterpret_cast<const uint8_t*>(frame.bones.data());
            bytes.insert(bytes.end(), bones, bones + frame.bones.size() * sizeof(Mat4));
            bytes.insert(bytes.end(), frame.vertexBuffer.getBuffer(),
                         frame.vertexBuffer.getBuffer() + frame.vertexBuffer.getCurPos());
            bytes.insert(bytes.end(), frame.indexBuffer.getBuffer(),
                         frame.indexBuffer.getBuffer() + frame.indexBuffer.getCurPos());
            for (const SkeletonCache::CachedSegment& segment : frame.segments) {
                // One byte is enough for each count: the four slots hold a quad each, at most 96
                // floats together.
                bytes.push_back(static_cast<uint8_t>(segment.indexCount));
                bytes.push_back(static_cast<uint8_t>(segment.vertexFloatCount));
            }
            bytes.push_back(static_cast<uint8_t>(frame.colors.size()));
        }
        bakes.push_back(bytes);
        // Measured after the bake and not after the clear, so it compares memory in full use.
        held.push_back(walk->getHeldBytes());
    }
    EXPECT_GT(held[0], 0u);
    for (size_t bake = 1; bake < bakes.size(); ++bake) {
        EXPECT_EQ(held[bake], held[0]) << "bake " << bake;
        EXPECT_TRUE(bakes[bake] == bakes[1]) << "bake " << bake;
    }
}

// The manager keeps its own reference to the caches it builds and adds none for the caller, so
// whoever wants to keep one past its removal must retain it.
TEST_F(SkeletonCacheTest, TheManagerSharesOneCachePerUuid) {
    recordData("hero", skeletonJson({{"quad"}}, kCacheAnimations));
    spine::SkeletonCacheMgr* manager = spine::SkeletonCacheMgr::getInstance();
    SkeletonCache* first = manager->buildSkeletonCache("hero");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getSkeleton(), nullptr);
    EXPECT_EQ(manager->buildSkeletonCache("hero"), first);
    // Also keeps the first cache's address in use, without which a later cache could be given the
    // same one and the comparison would mean nothing.
    first->retain();
    manager->removeSkeletonCache("hero");
    // Removing a uuid that is no longer there has to do nothing, and in particular must not take
    // the reference held here.
    manager->removeSkeletonCache("hero");
    SkeletonCache* second = manager->buildSkeletonCache("hero");
    EXPECT_NE(second, first);
    second->retain();
    spine::SkeletonCacheMgr::destroyInstance();
    // The manager's reference went with it, leaving only the one taken above.
    EXPECT_EQ(second->referenceCount(), 1);
    SkeletonCache* third = spine::SkeletonCacheMgr::getInstance()->buildSkeletonCache("hero");
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // Only the two references taken here are given back; the third cache still belongs to the
    // manager.
    first->release();
    second->release();
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
