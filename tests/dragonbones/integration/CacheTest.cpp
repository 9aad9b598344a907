// The frame cache bakes an armature's animations frame by frame, only as far as asked;
// the cached display plays those frames, sends its events and draws like the real-time one.
#include "DragonBonesScene.h"

#include "dragonbones/integration/ArmatureCache.h"
#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/KiteArmatureCacheDisplay.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kite {
namespace dbtest {
namespace {

using dragonBones::ArmatureCache;
using dragonBones::KiteArmatureCacheDisplay;
using middleware::MiddlewareManager;

// "long" gives a cache plenty of frames to be caught halfway through; "short" is the second
// animation that competes for the same armature.
const std::string kLong = R"([{"name": "long", "duration": 60, "playTimes": 1}, {"name": "short", "duration": 4}])";
// Longer than the cache keeps: 133 seconds at 60 frames a second.
const std::string kEndless = R"([{"name": "endless", "duration": 8000, "playTimes": 1}])";

class CacheTest : public DragonBonesScene {
protected:
    ArmatureCache* makeCache(const std::vector<SlotSpec>& slots, const std::string& animations = kLong) {
        load("flat", skeletonJson("flat", {{"a", slots, animations}}), kFlatAtlas);
        auto* cache = new ArmatureCache("a", "flat", "flat");
        // The cache is autoreleased, so callers use the pointer without releasing it, and it stays
        // valid until the pool is cleared.
        cache->autorelease();
        return cache;
    }
};

TEST_F(CacheTest, RecordsAreMadeOnlyForTheArmaturesAnimations) {
    ArmatureCache* cache = makeCache({{"red"}});
    EXPECT_EQ(cache->getCachedAnimation("nothing"), nullptr);
    ArmatureCache::CachedAnimation* record = cache->getCachedAnimation("long");
    ASSERT_NE(record, nullptr);
    // A second request returns the same record, which is why tests can keep the pointer across
    // later calls.
    EXPECT_EQ(cache->getCachedAnimation("long"), record);
    EXPECT_EQ(record->getFrameCount(), 0u);
    EXPECT_FALSE(record->isComplete);
    // A cache for an unknown armature can still be created. It has no display and no records, and
    // a request for frames must be harmless.
    auto* none = new ArmatureCache("missing", "flat", "flat");
    EXPECT_EQ(none->getDisplay(), nullptr);
    EXPECT_EQ(none->getCachedAnimation("long"), nullptr);
    none->cacheFramesUpTo("long", 3);
    none->release();
}

TEST_F(CacheTest, FramesAreCachedUpToTheAskedIndexOnce) {
    ArmatureCache* cache = makeCache({{"red"}});
    ArmatureCache::CachedAnimation* record = cache->getCachedAnimation("long");
    // The index is inclusive: asking for 5 bakes frames 0 to 5, which makes six.
    cache->cacheFramesUpTo("long", 5);
    EXPECT_EQ(record->getFrameCount(), 6u);
    cache->cacheFramesUpTo("long", 5);
    // Neither a repeated nor a smaller index may bake more or drop what is there.
    cache->cacheFramesUpTo("long", 2);
    EXPECT_EQ(record->getFrameCount(), 6u);
    EXPECT_NEAR(record->totalTime, 6 * ArmatureCache::FrameStep, 1e-6);
    // -1 sets no target index and bakes until the animation completes.
    cache->cacheFramesUpTo("long", -1);
    EXPECT_TRUE(record->isComplete);
    const size_t complete = record->getFrameCount();
    // 60 is a lower bound, as the exact count depends on which step notices the end. The checks
    // below compare with the count measured here.
    EXPECT_GE(complete, 60u);
    cache->cacheFramesUpTo("long", -1);
    cache->cacheFramesUpTo("long", 1000);
    EXPECT_EQ(record->getFrameCount(), complete);
    // The frame count is one past the last valid index, and getFrame answers it with null.
    EXPECT_EQ(record->getFrame(complete), nullptr);
}

TEST_F(CacheTest, AnAnimationThatNeverCompletesStopsAt7200Frames) {
    ArmatureCache* cache = makeCache({{"red"}}, kEndless);
    ArmatureCache::CachedAnimation* record = cache->getCachedAnimation("endless");
    cache->cacheFramesUpTo("endless", -1);
    // 7200 steps are 120 seconds at 60 a second, and the animation lasts about 133. The limit ends
    // the baking, so the record stays incomplete and a second request adds nothing.
    EXPECT_EQ(record->getFrameCount(), 7200u);
    EXPECT_FALSE(record->isComplete);
    cache->cacheFramesUpTo("endless", -1);
    EXPECT_EQ(record->getFrameCount(), 7200u);
}

TEST_F(CacheTest, APartlyCachedAnimationIsFinishedBeforeAnotherMovesTheArmature) {
    ArmatureCache* cache = makeCache({{"red"}});
    ArmatureCache::CachedAnimation* first = cache->getCachedAnimation("long");
    ArmatureCache::CachedAnimation* second = cache->getCachedAnimation("short");
    cache->cacheFramesUpTo("long", 2);
    // One armature poses for both animations. Starting "short" would lose the place "long" had
    // reached after three frames, so "long" is baked to its end first.
    cache->cacheFramesUpTo("short", 0);
    EXPECT_TRUE(first->isComplete);
    EXPECT_EQ(second->getFrameCount(), 1u);
    // A cleared record plays from the start again and gives the same frames.
    std::vector<uint8_t> before(first->getFrame(3)->getVB().getBuffer(),
                                first->getFrame(3)->getVB().getBuffer() + first->getFrame(3)->getVB().getCurPos());
    // Clearing empties the record but keeps the object, so `first` can still be used. Its time
    // goes back to 0 along with its frames.
    cache->clearCachedAnimation("long");
    EXPECT_EQ(first->getFrameCount(), 0u);
    EXPECT_FALSE(first->isComplete);
    EXPECT_EQ(first->totalTime, 0);
    // The armature was last posed by "short", so this also shows that returning to "long" leaves
    // no trace of the other animation in the baked bytes.
    cache->cacheFramesUpTo("long", 3);
    const auto& vb = first->getFrame(3)->getVB();
    EXPECT_EQ(std::vector<uint8_t>(vb.getBuffer(), vb.getBuffer() + vb.getCurPos()), before);
    cache->clearAllCachedAnimations();
    EXPECT_EQ(second->getFrameCount(), 0u);
}

TEST_F(CacheTest, SegmentsFollowTextureAndBlendAndColourRunsFollowColour) {
    // The white region lies in an atlas of its own, which gives the white slot a texture different
    // from its neighbours'.
    load("flat", "", R"({"name": "other", "imagePath": "other.png", "width": 16, "height": 16,
 "SubTexture": [{"name": "white", "x": 0, "y": 0, "width": 16, "height": 16}]})");
    ArmatureCache* cache =
        makeCache({{"red"}, {"green", 0, 0, "normal", 50}, {"white"}, {"blue", 0, 0, "add"}});
    ArmatureCache::CachedAnimation* record = cache->getCachedAnimation("long");
    cache->cacheFramesUpTo("long", 0);
    const ArmatureCache::CachedFrame* frame = record->getFrame(0);
    ASSERT_NE(frame, nullptr);
    const auto& segments = frame->getSegments();
    // Red and green share texture and blend mode, white changes the texture, and blue changes both
    // back to the first texture and to additive blending. That makes three segments from four
    // slots.
    ASSERT_EQ(segments.size(), 3u);
    // Two quads have 2 x 6 = 12 indices and 2 x 4 = 8 vertices, and with five floats a vertex that
    // is 40.
    EXPECT_EQ(segments[0].indexCount, 12);
    EXPECT_EQ(segments[0].vertexFloatCount, 40);
    EXPECT_EQ(segments[2].blendMode, 1);
    // Two colours in the first segment; the last run goes on across the last two slots.
    const auto& colours = frame->getColors();
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].vertexFloatEnd, 20u);
    // Half of 255 is 127.5, which is cut to 127. The run ends at float 40, since ends are counted
    // from the start of the frame and not of the run.
    EXPECT_EQ(colours[1].color.a, 127);
    EXPECT_EQ(colours[1].vertexFloatEnd, 40u);
    EXPECT_EQ(colours[2].vertexFloatEnd, 80u);
    // The second segment's indices restart at its own first vertex.
    const auto* indices = reinterpret_cast<const uint16_t*>(frame->getIB().getBuffer());
    // Index 6 is the first one of the green quad, which follows red's vertices 0 to 3 in the same
    // segment. Index 12 opens the white segment.
    EXPECT_EQ(indices[6], 4);
    EXPECT_EQ(indices[12], 0);
    // Each of the four slots has its own bone, and the root makes five.
    EXPECT_EQ(frame->getBoneCount(), 5u);
}

TEST_F(CacheTest, AFrameWithoutTexturedSlotsHasBonesOnly) {
    // No region is called "nowhere", so the slot finds no texture to draw with.
    load("flat", skeletonJson("flat", {{"a", {{"nowhere"}}, kLong}}), kFlatAtlas);
    auto* cache = new ArmatureCache("a", "flat", "flat");
    cache->autorelease();
    ASSERT_NE(cache->getCachedAnimation("long"), nullptr);
    cache->cacheFramesUpTo("long", 0);
    const ArmatureCache::CachedFrame* frame = cache->getCachedAnimation("long")->getFrame(0);
    // The frame has to exist even with nothing to draw, because its bone matrices still place
    // attached nodes.
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getSegments().empty());
    EXPECT_TRUE(frame->getColors().empty());
    EXPECT_EQ(frame->getBoneCount(), 2u);
}

TEST_F(CacheTest, AChildArmaturesAlphaIsScaledByItsHoldingSlot) {
    load("nest",
         skeletonJson("nest", {{"outer", {{"", 0, 0, "normal", 50, "inner"}}, kLong},
                               {"inner", {{"red", 0, 0, "normal", 79}}}}),
         kFlatAtlas);
    auto* cache = new ArmatureCache("outer", "nest", "nest");
    cache->autorelease();
    cache->getCachedAnimation("long");
    cache->cacheFramesUpTo("long", 0);
    const ArmatureCache::CachedFrame* frame = cache->getCachedAnimation("long")->getFrame(0);
    ASSERT_NE(frame, nullptr);
    const auto* vertex = reinterpret_cast<const dragonBones::SlotVertex*>(frame->getVB().getBuffer());
    // 201 x 127 / 255, truncated.
    EXPECT_EQ(vertex->color.a, 100);
}

// Cached frame i against the real-time display after i + 1 steps.
TEST_F(CacheTest, CachedFramesAreTheRealTimeVerticesOneStepAhead) {
    // Real skeletons are mixed with a generated one, so the comparison covers more than the simple
    // quads used elsewhere.
    const std::vector<std::string> fixtures = {"mecha_1002_101d_show", "mecha_1406", "mecha_1502b", "progress_bar",
                                               "bounding_box_tester", "generated"};
    constexpr size_t kFrames = 24;
    for (const std::string& fixture : fixtures) {
        // The scene is rebuilt for every fixture. gtest has already run SetUp once, so TearDown
        // comes first to keep the calls paired.
        TearDown();
        SetUp();
        if (fixture == "generated") {
            load(fixture, readTestFile("runtime/fixtures/generated_ske.json"),
                 readTestFile("runtime/fixtures/generated_tex.json"));
        } else {
            loadReal(fixture);
        }
        dragonBones::DragonBonesData* data = factory->getDragonBonesData(fixture);
        ASSERT_NE(data, nullptr) << fixture;
        const std::string armatureName = data->getArmatureNames().front();
        const dragonBones::ArmatureData* armatureData = data->getArmature(armatureName);
        // An armature without animations gives nothing to bake, so its fixture is passed over.
        if (armatureData->getAnimationNames().empty()) continue;
        const std::string animation = armatureData->getAnimationNames().front();
        SCOPED_TRACE(fixture + " " + armatureName + " " + animation);
        auto* cache = new ArmatureCache(armatureName, fixture, fixture);
        cache->autorelease();
        cache->getCachedAnimation(animation);
        // The index is inclusive, so this asks for 24 frames. An animation that completes sooner
        // yields fewer, which is why the loop below runs to the record's own count.
        cache->cacheFramesUpTo(animation, kFrames - 1);
        const ArmatureCache::CachedAnimation* record = cache->getCachedAnimation(animation);
        dragonBones::KiteArmatureDisplay* display = build(armatureName, fixture);
        display->getAnimation()->play(animation, 1);
        for (size_t i = 0; i < record->getFrameCount(); ++i) {
            // Update moves the live armature one step and render writes its vertices into the
            // shared mesh buffer, so both are needed before each comparison.
            MiddlewareManager::getInstance()->update(ArmatureCache::FrameStep);
            MiddlewareManager::getInstance()->render(ArmatureCache::FrameStep);
            const auto& cached = record->getFrame(i)->getVB();
            const auto& live = meshBuffer()->getVB();
            // Equal byte lengths are asserted first, because the loop below indexes both buffers
            // with the cached frame's count.
            ASSERT_EQ(cached.getCurPos(), live.getCurPos()) << "frame " << i;
            const auto* a = reinterpret_cast<const dragonBones::SlotVertex*>(cached.getBuffer());
            const auto* b = reinterpret_cast<const dragonBones::SlotVertex*>(live.getBuffer());
            for (size_t v = 0; v < cached.getCurPos() / sizeof(dragonBones::SlotVertex); ++v) {
                // Positions may differ by rounding, while texture coordinates and colours have to
                // match exactly.
                ASSERT_NEAR(a[v].x, b[v].x, 1e-4) << "frame " << i << " vertex " << v;
                ASSERT_NEAR(a[v].y, b[v].y, 1e-4) << "frame " << i << " vertex " << v;
                ASSERT_EQ(a[v].u, b[v].u);
                ASSERT_EQ(a[v].color, b[v].color) << "frame " << i << " vertex " << v;
            }
        }
    }
}

class CachedDisplayTest : public DragonBonesScene {
protected:
    KiteArmatureCacheDisplay* makeDisplay(bool share = true, const std::string& animations = R"([{"name": "short", "duration": 3}])") {
        // Two 16 pixel images centred at -8 and 8 lie side by side without overlapping, so each
        // has a clear spot where its colour can be sampled.
        load("flat", skeletonJson("flat", {{"a", {{"red", -8}, {"blue", 8}}, animations}}), kFlatAtlas);
        auto* display = new KiteArmatureCacheDisplay("a", "flat", "flat", share);
        display->bindNodeProxy(node);
        display->setEffect(effect);
        // The test owns the reference from `new`, and TearDown gives it back. A test that releases
        // a display itself has to clear `_owned` first.
        _owned.push_back(display);
        return display;
    }
    void TearDown() override {
        // Displays and whatever they left in the autorelease pool go before the base scene is
        // taken down, while the factory that made their armatures is still there.
        for (KiteArmatureCacheDisplay* display : _owned) display->release();
        _owned.clear();
        pool->clear();
        DragonBonesScene::TearDown();
    }
    std::vector<KiteArmatureCacheDisplay*> _owned;
};

TEST_F(CachedDisplayTest, EventsMarkStartAndTheEndOfEveryPass) {
    // One pass ends by itself; 0 repeats without end.
    for (int passes : {1, 0}) {
        SCOPED_TRACE(testing::Message() << passes << " passes");
        TearDown();
        SetUp();
        KiteArmatureCacheDisplay* display = makeDisplay();
        std::vector<std::string> events;
        for (const char* type : {"start", "complete", "loopComplete"}) display->addDBEventListener(type);
        display->setDBEventCallback([&](dragonBones::EventObject* event) { events.push_back(event->type); });
        display->playAnimation("short", passes);
        std::vector<int32_t> framesAtPassEnd;
        for (int i = 0; i < 12; ++i) {
            // Comparing the sizes makes sure that the last event came from this step, since an old
            // "loopComplete" would otherwise be counted again on every later step.
            const size_t before = events.size();
            MiddlewareManager::getInstance()->update(ArmatureCache::FrameStep);
            if (events.size() > before && events.back() == "loopComplete") framesAtPassEnd.push_back(display->getFrameIndex());
        }
        const auto frameCount = static_cast<int32_t>(display->getCache()->getCachedAnimation("short")->getFrameCount());
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0], "start");
        EXPECT_EQ(std::count(events.begin(), events.end(), "start"), 1);
        // After the single start the two end events come in pairs, "complete" at odd positions and
        // "loopComplete" at even ones.
        for (size_t i = 1; i < events.size(); ++i) EXPECT_EQ(events[i], i % 2 == 1 ? "complete" : "loopComplete");
        if (passes == 1) {
            // One pass gives start, complete and loopComplete, and the display then stays on its
            // last frame.
            EXPECT_EQ(events.size(), 3u);
            EXPECT_EQ(display->getFrameIndex(), frameCount - 1);
        } else {
            // Twelve steps over a three-frame animation are enough for two passes or more, and by
            // each pass end the index has already wrapped to the first frame.
            EXPECT_GE(framesAtPassEnd.size(), 2u);
            for (int32_t index : framesAtPassEnd) EXPECT_EQ(index, 0);
        }
    }
}

TEST_F(CachedDisplayTest, ADisposedDisplayIgnoresItsSchedule) {
    KiteArmatureCacheDisplay* display = makeDisplay();
    display->playAnimation("short", 0);
    display->dispose();
    const auto& list = MiddlewareManager::getInstance()->getUpdateList();
    EXPECT_EQ(std::count(list.begin(), list.end(), display), 0);
    // Neither scheduling nor enabling may put a disposed display back on the update list. The
    // object itself still exists here, as `_owned` holds a reference.
    display->beginSchedule();
    display->onEnable();
    EXPECT_EQ(std::count(list.begin(), list.end(), display), 0);
    // Playing, updating and rendering run with no cache behind the display, so each has to return
    // before it touches one.
    display->playAnimation("short", 1);
    display->update(1.0f / 60);
    display->render(1.0f / 60);
    EXPECT_EQ(display->getCache(), nullptr);
}

TEST_F(CachedDisplayTest, ADisplayDroppedInItsOwnCallbackLivesUntilThePassEnds) {
    KiteArmatureCacheDisplay* display = makeDisplay();
    // The callback releases the test's reference, so TearDown must not release the display a
    // second time.
    _owned.clear();
    display->addDBEventListener("start");
    display->setDBEventCallback([display](dragonBones::EventObject*) {
        // This happens inside the display's own update, which still has code to run after the
        // callback returns. The object has to outlive that call although its owner has let go.
        display->dispose();
        display->release();
    });
    display->playAnimation("short", 0);
    MiddlewareManager::getInstance()->update(1.0f / 60);
    MiddlewareManager::getInstance()->render(1.0f / 60);
    pool->clear();
    // The display may no longer exist here, so the check looks at the manager's list alone.
    EXPECT_TRUE(MiddlewareManager::getInstance()->getUpdateList().size() == 1u);
}

TEST_F(CachedDisplayTest, SharedCachesAreKeptByKey) {
    KiteArmatureCacheDisplay* first = makeDisplay(true);
    auto* second = new KiteArmatureCacheDisplay("a", "flat", "flat", true);
    _owned.push_back(second);
    auto* own = new KiteArmatureCacheDisplay("a", "flat", "flat", false);
    _owned.push_back(own);
    // Displays with equal names and sharing switched on get one cache; a display that does not
    // share gets its own even under the same names.
    EXPECT_EQ(first->getCache(), second->getCache());
    EXPECT_NE(own->getCache(), first->getCache());
    dragonBones::ArmatureCacheMgr* manager = dragonBones::ArmatureCacheMgr::getInstance();
    EXPECT_EQ(manager->buildArmatureCache("a", "flat", "flat"), first->getCache());
    manager->buildArmatureCache("a", "flat-2", "flat");
    manager->buildArmatureCache("a", "other", "flat");
    // Pending autoreleases are cleared first, so that the reference count read below shows real
    // holders.
    pool->clear();
    manager->removeArmatureCache("flat");
    // Three shared caches were built, under "flat", "flat-2" and "other". One is left, so removal
    // reaches further than the exact name.
    EXPECT_EQ(manager->getCacheCount(), 1u);
    // The manager has let go, and the two references left are those of the displays sharing the
    // cache, which go on working with it.
    EXPECT_EQ(first->getCache()->referenceCount(), 2);
    EXPECT_NE(first->getArmature(), nullptr);
    EXPECT_EQ(first->getAnimation(), first->getArmature()->getAnimation());
}

TEST_F(CachedDisplayTest, DestroyingTheFactoryFromItsCallbackWaitsForTheStepToEnd) {
    KiteArmatureCacheDisplay* display = makeDisplay(false);
    display->addDBEventListener("start");
    // The factory is asked to go from within the display's update, while caching still needs its
    // runtime.
    display->setDBEventCallback([](dragonBones::EventObject*) { dragonBones::KiteFactory::destroyFactory(); });
    // The cache's armature then queues its own start event with the runtime while it caches.
    display->getCache()->getDisplay()->addDBEventListener("start", nullptr);
    display->playAnimation("short", 0);
    display->update(1.0f / 60);
    // Once the update has returned, the factory is gone, yet two frames were baked in that step,
    // so the destruction did not cut the baking short.
    EXPECT_FALSE(dragonBones::KiteFactory::isInit());
    EXPECT_EQ(display->getCache()->getCachedAnimation("short")->getFrameCount(), 2u);
    // The cache's armature belonged to the runtime that is gone: it is let go, not pooled.
    _owned.clear();
    display->release();
    pool->clear();
    // The fixture's pointer refers to the destroyed factory, so a new one is fetched for TearDown
    // to work with.
    factory = dragonBones::KiteFactory::getFactory();
}

size_t liveArmatures() {
    const auto& live = dragonBones::BaseObject::getAllObjects();
    // Counts by dynamic type among the runtime's live objects. The next test depends on a returned
    // armature no longer being counted.
    return static_cast<size_t>(std::count_if(live.begin(), live.end(), [](dragonBones::BaseObject* object) {
        return dynamic_cast<dragonBones::Armature*>(object) != nullptr;
    }));
}

TEST_F(CachedDisplayTest, APrivateCacheHandsItsArmatureBackWhenItGoes) {
    KiteArmatureCacheDisplay* display = makeDisplay(false);
    _owned.clear();
    // Leftovers of the set-up are cleared before the first count, so the difference below comes
    // from the cache alone.
    pool->clear();
    const size_t withCache = liveArmatures();
    display->release();
    pool->clear();
    // A step of zero seconds lets the runtime finish what is queued for return without moving any
    // animation.
    factory->update(0);
    EXPECT_EQ(liveArmatures(), withCache - 1);
}

TEST_F(CachedDisplayTest, CachedAndRealTimeDisplaysDrawEachSlotsColourAtItsCentre) {
    KiteArmatureCacheDisplay* cached = makeDisplay();
    renderer::NodeProxy* left = nodes->addRenderNode(root, -16, 0);
    auto* leftAssembler = new renderer::CustomAssembler();
    left->setAssembler(leftAssembler);
    // The node keeps its own reference to the assembler, so the creator's is given up.
    leftAssembler->release();
    // The cached display stands at x = 16 and the live one at -16. Each drawing spans 32 pixels,
    // from 0 to 32 and from -32 to 0, so they do not overlap.
    nodes->setPosition(node, 16, 0);
    dragonBones::KiteArmatureDisplay* live = build("a", "flat", left);
    cached->playAnimation("short", 0);
    live->getAnimation()->play("short");
    frame();
    frame();
    const char* names[] = {"red", "blue"};
    for (size_t i = 0; i < 2; ++i) {
        auto* slot = static_cast<dragonBones::KiteSlot*>(live->getArmature()->getSlots()[i]);
        // Vertices 0 and 3 are opposite corners of the quad, so their average is its centre.
        const dragonBones::SlotVertex& low = slot->getWorldVertices()[0];
        const dragonBones::SlotVertex& high = slot->getWorldVertices()[3];
        const float x = (low.x + high.x) / 2;
        const float y = (low.y + high.y) / 2;
        SCOPED_TRACE(names[i]);
        // Slot coordinates leave out the node's position, so it is added here. For red the centre
        // x is -8, which samples the live display at -24 and the cached one at 8.
        EXPECT_EQ(at(x - 16, y), atlasTexture("flat").colourOf(names[i]));
        EXPECT_EQ(at(x + 16, y), atlasTexture("flat").colourOf(names[i]));
    }
}

// A batched display writes the baked vertices placed by its node's world matrix exactly
// as that matrix's own transform places them, and its indices moved up to where its
// vertices start in the shared buffer.
TEST_F(CachedDisplayTest, BatchedDisplaysPlaceTheBakedFrameByTheirNodesMatrix) {
    KiteArmatureCacheDisplay* first = makeDisplay();
    auto* second = new KiteArmatureCacheDisplay("a", "flat", "flat", true);
    _owned.push_back(second);
    second->setEffect(effect);
    renderer::NodeProxy* other = nodes->addRenderNode(root, -5.5f, 2.25f);
    auto* otherAssembler = new renderer::CustomAssembler();
    other->setAssembler(otherAssembler);
    otherAssembler->release();
    second->bindNodeProxy(other);
    // Fractions, uneven scale, rotation and skew give matrices without convenient zeros or ones,
    // so a transform computed in a different way is likely to show in the lowest bits.
    nodes->setPosition(node, 3.25f, -1.5f);
    nodes->setScale(node, 0.3f, 0.7f);
    nodes->setRotationZ(node, 33);
    nodes->setRotationZ(other, -71);
    nodes->setSkew(other, 7, -3);
    for (KiteArmatureCacheDisplay* display : {first, second}) {
        display->setBatchEnabled(true);
        display->playAnimation("short", 0);
    }
    frame();
    frame();
    std::vector<KiteArmatureCacheDisplay*> drawn = {first, second};
    // The buffer is filled in drawing order, so the displays are sorted by render order before
    // their parts are looked up one after the other.
    std::sort(drawn.begin(), drawn.end(), [](const KiteArmatureCacheDisplay* a, const KiteArmatureCacheDisplay* b) {
        return a->getRenderOrder() < b->getRenderOrder();
    });
    const auto& vb = meshBuffer()->getVB();
    const auto& ib = meshBuffer()->getIB();
    const auto* written = reinterpret_cast<const dragonBones::SlotVertex*>(vb.getBuffer());
    const auto* writtenIndices = reinterpret_cast<const uint16_t*>(ib.getBuffer());
    // Two running positions mark where the current display's vertices and indices begin in the
    // shared buffers. They move on by its counts at the end of each round.
    size_t vertexAt = 0;
    size_t indexAt = 0;
    for (KiteArmatureCacheDisplay* display : drawn) {
        const ArmatureCache::CachedFrame* baked =
            display->getCache()->getCachedAnimation("short")->getFrame(static_cast<size_t>(display->getFrameIndex()));
        ASSERT_NE(baked, nullptr);
        const auto* source = reinterpret_cast<const dragonBones::SlotVertex*>(baked->getVB().getBuffer());
        const size_t vertexCount = baked->getVB().getCurPos() / sizeof(dragonBones::SlotVertex);
        const size_t indexCount = baked->getIB().getCurPos() / sizeof(uint16_t);
        ASSERT_GT(vertexCount, 0u);
        // Room in the shared buffers is asserted before any element is read, for vertices and
        // indices alike.
        ASSERT_LE((vertexAt + vertexCount) * sizeof(dragonBones::SlotVertex), vb.getCurPos());
        ASSERT_LE((indexAt + indexCount) * sizeof(uint16_t), ib.getCurPos());
        const Mat4& world = (display == first ? node : other)->getWorldMatrix();
        for (size_t v = 0; v < vertexCount; ++v) {
            Vec3 placed;
            // The baked point has z = 0, and w = 1 makes the matrix's translation count.
            world.transformVector(source[v].x, source[v].y, 0, 1, &placed);
            const dragonBones::SlotVertex& out = written[vertexAt + v];
            // Bytes are compared instead of values, so even 0 and -0 would count as different.
            EXPECT_EQ(std::memcmp(&out.x, &placed.x, sizeof(float)), 0) << "vertex " << v;
            EXPECT_EQ(std::memcmp(&out.y, &placed.y, sizeof(float)), 0) << "vertex " << v;
            // One comparison of two floats covers u and v, which lie next to each other in the
            // vertex.
            EXPECT_EQ(std::memcmp(&out.u, &source[v].u, 2 * sizeof(float)), 0) << "vertex " << v;
            EXPECT_EQ(out.color, source[v].color) << "vertex " << v;
        }
        const auto* indices = reinterpret_cast<const uint16_t*>(baked->getIB().getBuffer());
        for (size_t i = 0; i < indexCount; ++i) {
            // Baked indices start at 0 for each display. With two quads, or 8 vertices, drawn
            // before it, the second display's index 0 is written as 8.
            EXPECT_EQ(writtenIndices[indexAt + i], static_cast<uint16_t>(indices[i] + vertexAt)) << "index " << i;
        }
        vertexAt += vertexCount;
        indexAt += indexCount;
    }
    // The buffer ends where the last display's vertices end, so nothing was written twice or by
    // anyone else.
    EXPECT_EQ(vertexAt * sizeof(dragonBones::SlotVertex), vb.getCurPos());
}

}  // namespace
}  // namespace dbtest
}  // namespace kite
