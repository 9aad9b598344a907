// What a cache-mode player copies into the mesh buffers: the same vertices, colours and
// ranges a real-time skeleton writes one step further on, colours recomputed for the node
// colour and premultiplied alpha, world-space batching, page turns of either stream, batch
// effects kept by their key, and the pixels that come out.
#include "CacheScene.h"

#include "middleware/IOBuffer.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Pass.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachmentVertices.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SkeletonCache.h"
#include "spine/integration/SkeletonCacheAnimation.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace kite {
namespace spinetest {
namespace {

using spine::SkeletonCache;
using spine::SkeletonCacheAnimation;

// One render's output for one skeleton: the vertex and index bytes and the ranges.
struct Written {
    // Raw bytes without a layout of their own: the reader supplies the stride, 20 bytes a vertex,
    // or 24 with tint.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Start and count, both in indices and not bytes; a second quad therefore starts at 6.
    std::vector<std::pair<int, int>> ranges;
};

class CachePlaybackTest : public CacheScene {
protected:
    void TearDown() override {
        // A test that releases its player itself must set the pointer to null, or it would be
        // released twice here.
        if (player != nullptr) player->release();
        player = nullptr;
        CacheScene::TearDown();
    }
    // Records the data, then makes a player standing in "still", which has no keys and so keeps
    // the setup pose. An earlier player is overwritten without being released, so a test that
    // calls this repeatedly must release the old one first.
    SkeletonCacheAnimation* makePlayer(const std::vector<SlotSpec>& slots, bool tint = false) {
        recordData("hero", skeletonJson(slots, kCacheAnimations));
        player = new SkeletonCacheAnimation("hero", true);
        player->setUseTint(tint);
        player->bindNodeProxy(node);
        player->setEffect(tint ? tintEffect : effect);
        player->setAnimation("still", false);
        player->update(0.05f);
        return player;
    }
    // The manager's render pass with only this object in it.
    Written renderAlone(middleware::IMiddleware* object, bool tint) {
        middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
        // This has to be a copy, since the removals below change the manager's own list. If the
        // object was in the list, it is taken out with the rest and comes back with them at the
        // end; if not, it stays out.
        std::vector<middleware::IMiddleware*> others = manager->getUpdateList();
        for (middleware::IMiddleware* other : others) manager->removeMiddleware(other);
        manager->addMiddleware(object);
        manager->render(0);
        manager->removeMiddleware(object);
        for (middleware::IMiddleware* other : others) manager->addMiddleware(other);
        Written written;
        // Both buffers are read after the render and copied out, because the next render writes
        // over them.
        const middleware::IOBuffer& vb = meshBuffer(tint)->getVB();
        const middleware::IOBuffer& ib = meshBuffer(tint)->getIB();
        written.vertices.assign(vb.getBuffer(), vb.getBuffer() + vb.getCurPos());
        const auto* indices = reinterpret_cast<const uint16_t*>(ib.getBuffer());
        // The write position counts bytes and an index takes two, so half of it is the number of
        // indices.
        written.indices.assign(indices, indices + ib.getCurPos() / 2);
        // The ranges come from the fixture's assembler, so the object must be bound to the
        // fixture's node for them to be its own.
        for (size_t i = 0; i < assembler->getIACount(); ++i) {
            written.ranges.emplace_back(assembler->getIA(i)->getStart(), assembler->getIA(i)->getCount());
        }
        return written;
    }
    static std::vector<uint8_t> colourBytes(const Written& written, size_t vertex, size_t stride, size_t count) {
        // Position and texture coordinates are four floats, 16 bytes, and the colours follow. With
        // a stride of 20, vertex 1 has its colour at byte 36.
        const uint8_t* first = written.vertices.data() + vertex * stride + 16;
        return std::vector<uint8_t>(first, first + count);
    }
    renderer::Pass* batchPass(size_t index) const {
        // Gives null when the effect at this index is not a variant, so callers check before they
        // read the state.
        auto* variant = dynamic_cast<renderer::EffectVariant*>(assembler->getEffect(index));
        return variant != nullptr ? variant->getPasses().at(0) : nullptr;
    }

    SkeletonCacheAnimation* player = nullptr;
};

// Compares positions and texture coordinates within 1e-4 and the colour bytes exactly.
void expectSameVertices(const Written& cached, const Written& live, size_t stride) {
    // Equal sizes are needed first, as the loop reads both buffers at the same offsets. A failed
    // assertion leaves only this helper; the calling test goes on and still releases its players.
    ASSERT_EQ(cached.vertices.size(), live.vertices.size());
    for (size_t at = 0; at < cached.vertices.size(); at += stride) {
        float a[4];
        float b[4];
        std::memcpy(a, cached.vertices.data() + at, sizeof(a));
        std::memcpy(b, live.vertices.data() + at, sizeof(b));
        for (int f = 0; f < 4; ++f) ASSERT_NEAR(a[f], b[f], 1e-4) << "vertex " << at / stride << " float " << f;
        // The rest of the stride is colour: four bytes for a plain vertex, eight with tint.
        ASSERT_EQ(0, std::memcmp(cached.vertices.data() + at + 16, live.vertices.data() + at + 16, stride - 16))
            << "colours of vertex " << at / stride;
    }
}

TEST_F(CachePlaybackTest, FrameIMatchesTheRealTimeSkeletonAfterIPlusOneSteps) {
    std::istringstream pairs(readTestFile("runtime/fixtures/pairs.txt"));
    std::string skeletonName, atlasName;
    size_t compared = 0;
    while (pairs >> skeletonName >> atlasName) {
        std::unique_ptr<LoadedSkeleton> data = LoadedSkeleton::withEveryPage(
            readTestFile("runtime/fixtures/" + skeletonName + ".json"),
            readTestFile("runtime/fixtures/" + atlasName + ".atlas"), page->texture());
        ASSERT_NE(data->data, nullptr) << data->error;
        // The pointer is kept before ownership moves to the data manager, so that the animations
        // can still be listed afterwards.
        spine::SkeletonData* skeletonData = data->data;
        const std::string uuid = skeletonName + "--" + atlasName;
        spine::SkeletonData* owned = nullptr;
        spine::Atlas* atlas = nullptr;
        spine::AttachmentLoader* loader = nullptr;
        data->release(&owned, &atlas, &loader);
        spine::SkeletonDataMgr::getInstance()->setSkeletonData(uuid, owned, atlas, loader, {});
        spine::Vector<spine::Animation*>& animations = skeletonData->getAnimations();
        for (size_t a = 0; a < animations.size(); ++a) {
            const std::string name = animations[a]->getName().buffer();
            for (bool tint : {false, true}) {
                SCOPED_TRACE(uuid + " " + name + (tint ? " tint" : ""));
                const size_t stride = tint ? sizeof(spine::TintVertex) : sizeof(spine::ColorVertex);
                // Both players are new for each animation and tint setting, so no pose or time is
                // carried from one case to the next.
                auto* cached = new SkeletonCacheAnimation(uuid, true);
                auto* live = new spine::SkeletonAnimation();
                live->initWithUUID(uuid);
                cached->bindNodeProxy(node);
                live->bindNodeProxy(node);
                cached->setEffect(tint ? tintEffect : effect);
                live->setEffect(tint ? tintEffect : effect);
                cached->setUseTint(tint);
                live->setUseTint(tint);
                cached->setAnimation(name, false);
                live->setAnimation(0, name, false);
                // Counts the live skeleton's steps over all three frames, because it is never
                // rewound: it stands at 1, then 8, then 30 steps.
                int stepped = 0;
                for (int i : {0, 7, 29}) {
                    cached->setAnimation(name, false);
                    // The cached player starts over each time and jumps to the middle of the
                    // wanted frame, so a rounding error cannot tip it into a neighbour. For i = 7
                    // it moves 7.5 steps and shows frame 7, which the live skeleton reaches after
                    // 8 steps.
                    cached->update((i + 0.5f) * SkeletonCache::FrameStep);
                    if (cached->getFrameIndex() != i) break;  // the animation is shorter
                    for (; stepped < i + 1; ++stepped) live->update(SkeletonCache::FrameStep);
                    SCOPED_TRACE(i);
                    const Written fromCache = renderAlone(cached, tint);
                    const Written fromLive = renderAlone(live, tint);
                    expectSameVertices(fromCache, fromLive, stride);
                    EXPECT_EQ(fromCache.indices, fromLive.indices);
                    EXPECT_EQ(fromCache.ranges, fromLive.ranges);
                    compared += fromCache.vertices.size() / stride;
                }
                cached->release();
                live->release();
            }
        }
    }
    // Keeps the test from passing with nothing compared, as would happen with an empty list of
    // pairs.
    EXPECT_GT(compared, 1000u);
}

TEST_F(CachePlaybackTest, ColoursAreRecomputedOnlyForANodeColourOrPremultipliedAlpha) {
    struct Case {
        const char* what;
        bool premultiplied;
        bool tint;
        Color4B nodeColor;
        // Expected colour bytes of each vertex. With tint there are eight, the last four being the
        // second colour, whose alpha is 255 only under premultiplied alpha.
        std::vector<uint8_t> bytes;
        // The source blend factor expected in the batch's pass: 770 for straight alpha, 1 for
        // premultiplied.
        int32_t source;
    };
    // The skeleton's alpha of 0.5 is baked in: 127.5.
    const Case cases[] = {
        {"as baked", false, false, Color4B(255, 255, 255, 255), {255, 255, 255, 127}, 770},
        {"as baked, tint", false, true, Color4B(255, 255, 255, 255), {255, 255, 255, 127, 0, 0, 0, 0}, 770},
        {"premultiplied", true, false, Color4B(255, 255, 255, 255), {127, 127, 127, 127}, 1},
        {"premultiplied, tint", true, true, Color4B(255, 255, 255, 255), {127, 127, 127, 127, 0, 0, 0, 255}, 1},
        {"node colour", false, false, Color4B(255, 128, 0, 255), {255, 128, 0, 127}, 770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makePlayer({{"quad"}}, c.tint);
        // makePlayer has already played the animation at full alpha, so the cache must be baked
        // again for the 0.5 to count. Starting the animation again then shows a new frame.
        player->getSkeleton()->getColor().a = 0.5f;
        player->updateAllAnimationCache();
        player->setAnimation("still", false);
        player->update(0.05f);
        player->setOpacityModifyRGB(c.premultiplied);
        player->setColor(c.nodeColor);
        const Written written = renderAlone(player, c.tint);
        const size_t stride = c.tint ? 24 : 20;
        ASSERT_EQ(written.vertices.size(), 4 * stride);
        // The fraction of 127.5 is cut off, giving 127. Premultiplying scales the white channels
        // to the same 127, while the node colour replaces white with 255, 128, 0 and leaves alpha
        // alone.
        for (size_t v = 0; v < 4; ++v) EXPECT_EQ(colourBytes(written, v, stride, c.bytes.size()), c.bytes) << v;
        ASSERT_NE(batchPass(0), nullptr);
        EXPECT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_SRC), c.source);
        // The player goes before its data, and the record is dropped so that the next case can
        // store its own under "hero".
        player->release();
        player = nullptr;
        spine::SkeletonDataMgr::getInstance()->releaseByUUID("hero");
    }
}

TEST_F(CachePlaybackTest, AColourRunLeftEmptyByClippingIsSkipped) {
    SlotSpec red{"quad", -16, 0};
    red.color = "ff0000ff";
    SlotSpec clip{"clip"};
    // A small triangle far from the quads, so nothing is left of the green quad that follows it.
    clip.clipPolygon = {100, 100, 110, 100, 110, 110};
    SlotSpec clippedAway{"quad"};
    clippedAway.color = "00ff00ff";
    SlotSpec blue{"quad", 16, 0};
    blue.color = "0000ffff";
    makePlayer({red, clip, clippedAway, blue});
    // Premultiplied alpha makes the player recompute colours run by run; a plain copy of the baked
    // bytes would not touch the empty run.
    player->setOpacityModifyRGB(true);
    const Written written = renderAlone(player, false);
    // Two quads of four vertices remain. If the empty green run were not skipped, the blue quad's
    // vertices could be given the wrong run's colour.
    ASSERT_EQ(written.vertices.size(), 8 * 20u);
    for (size_t v = 0; v < 4; ++v) EXPECT_EQ(colourBytes(written, v, 20, 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    for (size_t v = 4; v < 8; ++v) EXPECT_EQ(colourBytes(written, v, 20, 4), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(CachePlaybackTest, SegmentsBecomeRangesWithIndicesRaisedAndKeptEffects) {
    makePlayer({{"quad", -16, 0}, {"other", 16, 0}});
    frame();
    ASSERT_EQ(assembler->getIACount(), 2u);
    EXPECT_EQ(assembler->getIA(0)->getStart(), 0);
    // The first quad takes six indices, so the second range begins at 6.
    EXPECT_EQ(assembler->getIA(1)->getStart(), 6);
    const Written written = renderAlone(player, false);
    // The second segment's indices are raised by 4, the number of vertices before it: 0, 1, 2, 2,
    // 3, 0 becomes 4, 5, 6, 6, 7, 4.
    EXPECT_EQ(written.indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    renderer::EffectBase* first = assembler->getEffect(0);
    auto* variant = dynamic_cast<renderer::EffectVariant*>(first);
    ASSERT_NE(variant, nullptr);
    frame();
    // The address is compared, not the content: an unchanged batch must keep its effect object and
    // not get a new one each frame.
    EXPECT_EQ(assembler->getEffect(0), first);
    EXPECT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_SRC), 770);
    player->setOpacityModifyRGB(true);
    frame();
    // Premultiplied alpha changes the blend state from 770 to 1 inside the same effect object.
    EXPECT_EQ(assembler->getEffect(0), first);
    EXPECT_EQ(batchPass(0)->getState(renderer::Pass::BLEND_SRC), 1);
    // The two pages draw in their quadrant colours.
    EXPECT_TRUE(near(at(-23, 7), kTopLeft));
    // The quads reach 8 to each side of x = -16 and x = 16, so the sampled points lie one unit
    // inside their corners.
    EXPECT_TRUE(near(at(-9, -7), kBottomRight));
    EXPECT_TRUE(near(at(9, 7), kTopLeft));
    EXPECT_TRUE(near(at(23, -7), kBottomRight));
    // The middle lies in the gap between the quads, from -8 to 8, and shows the background.
    EXPECT_TRUE(near(at(0, 0), {kGrey, kGrey, kGrey, 255}));
}

TEST_F(CachePlaybackTest, BatchingMovesTheCopiedVerticesIntoWorldSpace) {
    makePlayer({{"quad"}});
    nodes->setPosition(node, 10, 20);
    // Runs a frame so that the node's new position is in its world matrix; renderAlone calls only
    // the manager's render.
    frame();
    player->setBatchEnabled(true);
    const Written written = renderAlone(player, false);
    ASSERT_EQ(written.vertices.size(), 80u);
    float xy[2];
    std::memcpy(xy, written.vertices.data(), sizeof(xy));
    // The first corner is at -8, -8 in the skeleton. With the node at 10, 20 the written position
    // is 2, 12.
    EXPECT_FLOAT_EQ(xy[0], 10 - 8);
    EXPECT_FLOAT_EQ(xy[1], 20 - 8);
}

TEST_F(CachePlaybackTest, AnIndexPageTurnTakesTheSegmentsVerticesAlong) {
    Filler filler(SIZE_MAX, 8);
    // The filler is added before the player exists, and taken out by hand below because it lives
    // on this test's stack and the manager must not keep a pointer to it.
    middleware::MiddlewareManager::getInstance()->addMiddleware(&filler);
    makePlayer({{"quad", -16, 0}, {"other", 16, 0}});
    frame();
    middleware::MiddlewareManager::getInstance()->removeMiddleware(&filler);
    ASSERT_EQ(assembler->getIACount(), 2u);
    // Vertices and indices move to page 1 together. Indices count from the start of their own
    // vertex page, so a segment split over two pages would draw the wrong vertices.
    EXPECT_EQ(assembler->getIA(1)->getVertexBuffer(), meshBuffer()->getGLVB(1));
    EXPECT_EQ(assembler->getIA(1)->getIndexBuffer(), meshBuffer()->getGLIB(1));
    EXPECT_EQ(assembler->getIA(1)->getStart(), 0);
    // The page being written is the second: the second segment alone, from its start.
    const middleware::IOBuffer& vb = meshBuffer()->getVB();
    ASSERT_EQ(vb.getCurPos(), 4 * sizeof(spine::ColorVertex));
    const auto* vertices = reinterpret_cast<const spine::ColorVertex*>(vb.getBuffer());
    // An x of 8 is the left edge of the quad at 16, so this is the second slot and not a repeat of
    // the first.
    EXPECT_NEAR(vertices[0].x, 16 - 8, 1e-4);
    const auto* indices = reinterpret_cast<const uint16_t*>(meshBuffer()->getIB().getBuffer());
    // On a new page no vertices come before the segment, so its indices stay as they are and are
    // not raised by 4.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

}  // namespace
}  // namespace spinetest
}  // namespace kite
