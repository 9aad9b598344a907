// Frames that reuse the last frame's batches: whatever script or native code changes
// between two frames must reach the batch store, the models and the draws as a walk of
// the tree would bring it there.
#include "FlowFixture.h"

#include "../core/RendererTestSupport.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/Model.h"
#include "renderer/core/Pass.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/AssemblerBase.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/FrameReplay.h"
#include "renderer/scene/NodeFlags.h"
#include "renderer/scene/SimpleSprite2D.h"

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace kite {
namespace renderer {
namespace test {
namespace {

constexpr int kWarmUpFrames = 3;

// Declared ahead because the two types need each other: a case's functions take a pointer to the
// fixture, and the fixture names the case type as its parameter.
class FrameReplayTest;

// One change and its expected effect. The change runs between two frames and the check after the
// second, both through the fixture's public members, so a new case needs no test body of its own.
struct ChangeCase {
    std::string name;
    std::function<void(FrameReplayTest*)> change;
    std::function<void(FrameReplayTest*)> check;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

// One red sprite, already drawn often enough that the next frame can reuse its batches. The
// members are public because the cases' lambdas stand outside the class and cannot reach what
// FlowFixture keeps protected, hence the small forwarding functions. A plain TEST_F uses this
// fixture too, so SetUp must not call GetParam, which has no value there.
class FrameReplayTest : public FlowFixture, public ::testing::WithParamInterface<ChangeCase> {
public:
    void SetUp() override {
        FlowFixture::SetUp();
        red = solid(1, 0, 0);
        node = sprites->addRenderNode(root, 0.5f, 0);
        // The node stands at x 0.5 and the rectangle reaches 0.25 to either side, so the sprite
        // covers x from 0.25 to 0.75. With 16 pixels to a unit that is pixels 20 to 28 across and
        // 12 to 20 up, which is why the checks look at pixel (24, 16).
        sprite = sprites->addSprite<SimpleSprite2D>(node, red, -0.25f, -0.25f, 0.25f, 0.25f);
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
    }

    // Reads the batch store's own copy, not the sprite's memory, so a check sees what the frame
    // wrote. Fetch the pointer again after a frame instead of keeping it, since a store that grows
    // moves.
    const Vertex* storedVertices() {
        return reinterpret_cast<const Vertex*>(batcher()->getBuffer(VertexFormat::PosUvColor)->getVertexBytes());
    }
    const uint16_t* storedIndices() { return batcher()->getBuffer(VertexFormat::PosUvColor)->getIndices(); }
    SpriteMemory& memory() { return sprites->memoryOf(sprite); }
    // The qualified name reaches the inherited function; without it this one would call itself
    // without end.
    Rgba at(int x, int y) const { return FlowFixture::at(x, y); }
    int draws() const { return device->getDrawCalls(); }
    SpriteScene& builder() { return *sprites; }
    size_t uploaded() { return batcher()->getFrameStats().uploadedBytes; }
    NodeProxy* rootNode() { return root; }
    EffectBase* blue() { return solid(0, 0, 1); }
    // The effect the sprite draws with keeps its identity; only its colour property changes.
    void recolourRed(float r, float g, float b) {
        red->getPasses().at(0)->setProperty("color", colorParameter("color", r, g, b, 1));
    }
    // Script handing the render data list arrays of its own, the colour already in them.
    void replaceMesh(std::array<uint8_t, 4> color) {
        // The copy keeps the positions and indices and differs in colour and address. It is a
        // member of the fixture so that the arrays handed over outlive this call and still exist
        // when the next frame reads them.
        replacement = memory();
        for (Vertex& vertex : replacement.vertices) vertex.color = color;
        sprite->getRenderDataList()->updateMesh(0, sourceOfVector(replacement.vertices),
                                                sourceOfVector(replacement.indices));
    }

    EffectBase* red = nullptr;
    NodeProxy* node = nullptr;
    SimpleSprite2D* sprite = nullptr;
    SpriteMemory replacement;
};

TEST_F(FrameReplayTest, UnchangedFramesReuseTheLastBatches) {
    // Asks whether the record still fits the tree before drawing. If it did not, the frame would
    // walk the tree and the checks below would say nothing about reuse.
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(draws(), 1);
    // The frame still issues its draw and reports its model, yet sends no bytes: the vertices of
    // the earlier frame are already on the device.
    EXPECT_EQ(batcher()->getFrameStats().uploadedBytes, 0u);
    EXPECT_TRUE(near(at(24, 16), {255, 0, 0, 255}));
    EXPECT_FLOAT_EQ(storedVertices()[0].x, 0.25f);
    EXPECT_TRUE(batcher()->getReplay().matches(root));
}

TEST_P(FrameReplayTest, ChangeBetweenFramesReachesTheNextFrame) {
    // The change has to meet a record that would otherwise be replayed. Without this a case could
    // pass just because the frame walked the tree anyway.
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    GetParam().change(this);
    frame();
    GetParam().check(this);
}

// Records too large for one thread: the same sprites at one place, each on a node of its own.
class LargeScene : public FlowFixture {
public:
    // Derived from the replay's own limit, so the scene stays above it if that limit is changed.
    // The parameters of the suites are derived from this count in turn.
    static constexpr size_t kCount = FrameReplay::kSplitSprites + 3;

    // flags are raised in every sprite's flag word.
    void build(uint32_t flags) {
        // All the sprites share one effect and are added in order, so they land in one buffer with
        // sprite i at vertices i * 4 to i * 4 + 3. The checks index the store on that footing.
        EffectBase* red = solid(1, 0, 0);
        for (size_t i = 0; i < kCount; ++i) {
            nodes.push_back(sprites->addRenderNode(root, 0.5f, 0));
            all.push_back(sprites->addSprite<SimpleSprite2D>(nodes.back(), red, -0.25f, -0.25f, 0.25f, 0.25f));
            sprites->memoryOf(all.back()).flags |= flags;
        }
    }

    std::vector<SimpleSprite2D*> all;
    std::vector<NodeProxy*> nodes;
};

// A record too large for one thread is compared in halves: a change in either half, or in
// the sprites where they meet, reaches the next frame.
class LargeFrameReplayTest : public LargeScene, public ::testing::WithParamInterface<size_t> {
public:
    // The base must be set up before build, which adds to the pool and the root made there.
    void SetUp() override {
        FlowFixture::SetUp();
        build(0);
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
    }
    const Vertex* storedVertices() {
        return reinterpret_cast<const Vertex*>(batcher()->getBuffer(VertexFormat::PosUvColor)->getVertexBytes());
    }
};

TEST_P(LargeFrameReplayTest, ColourWrittenInPlaceReachesTheNextFrame) {
    // Without a worker there is no second thread to take a half, and the meeting point of the
    // halves would go unchecked.
    ASSERT_TRUE(flow->getMatrixPasses().hasWorker());
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    const size_t changed = GetParam();
    const std::array<uint8_t, 4> green = {0, 255, 0, 255};
    sprites->memoryOf(all[changed]).vertices[2].color = green;
    frame();
    EXPECT_EQ(storedVertices()[changed * 4 + 2].color, green);
    // The neighbour must keep its white, which shows that the write did not spill over. The
    // remainder is taken before the multiplication, so after the last sprite comes the first: its
    // vertex 2 is at index 2 of the store.
    EXPECT_EQ(storedVertices()[(changed + 1) % kCount * 4 + 2].color, (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST_P(LargeFrameReplayTest, MovedNodesReachTheNextFrame) {
    const size_t moved = GetParam();
    for (size_t i = 0; i < kCount; ++i) {
        // Moves the sprites whose index has the parameter's parity, so moved and unmoved ones
        // alternate through both halves and across the point where they meet.
        if (i % 2 == moved % 2 || i == moved) sprites->setPosition(nodes[i], -0.5f, 0);
    }
    frame();
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    // Looks at the chosen sprite, the one after it and both ends of the record. A moved sprite
    // starts at -0.5 - 0.25 = -0.75, an unmoved one at 0.5 - 0.25 = 0.25.
    for (size_t i : {moved, (moved + 1) % kCount, size_t{0}, kCount - 1}) {
        const bool wasMoved = i % 2 == moved % 2 || i == moved;
        EXPECT_FLOAT_EQ(storedVertices()[i * 4].x, wasMoved ? -0.75f : 0.25f) << i;
    }
    // The upload is the four vertices of all sprites, moved or not, and no index bytes, since a
    // move leaves the indices as they were.
    EXPECT_EQ(batcher()->getFrameStats().uploadedBytes, kCount * 4 * sizeof(Vertex));
}

// A sprite that shows the vertices of a sprite in the other half sees what that sprite's
// move wrote there, as a walk would: here the first sprite of the second half shows the
// last one of the first half.
TEST_F(LargeFrameReplayTest, SharedVerticesFollowTheMovedSprite) {
    const size_t moved = kCount / 2 - 1, sharer = kCount / 2;
    SpriteMemory& shown = sprites->memoryOf(all[moved]);
    all[sharer]->getRenderDataList()->updateMesh(0, sourceOfVector(shown.vertices), sourceOfVector(shown.indices));
    // The new mesh source changes what the record was made from, so a few frames have to pass
    // before there is a record to replay that knows of the sharing.
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    sprites->setPosition(nodes[moved], -0.5f, 0);
    frame();
    EXPECT_FLOAT_EQ(storedVertices()[moved * 4].x, -0.75f);
    // The sharer's node did not move, but the vertices it shows did: its stored x must be -0.75
    // too, and not the 0.25 its own position would give. This fails if the second half is copied
    // before the first has written the move.
    EXPECT_FLOAT_EQ(storedVertices()[sharer * 4].x, -0.75f);
}

// A frame that shows more sprites than a page's first store holds grows the store, which
// moves it: the record of that frame must still write its moved sprites where the page is.
TEST_F(FlowFixture, SpritesShownWhenTheStoreGrewMoveInTheNextFrame) {
    constexpr size_t kCount = 6000;
    EffectBase* red = solid(1, 0, 0);
    std::vector<NodeProxy*> nodes;
    for (size_t i = 0; i < kCount; ++i) {
        nodes.push_back(sprites->addRenderNode(root, 0.5f, 0));
        sprites->addSprite<SimpleSprite2D>(nodes.back(), red, -0.25f, -0.25f, 0.25f, 0.25f);
    }
    // Hides all sprites but the first, so the warm-up frames fill the store with a single quad.
    // Showing the rest afterwards makes one frame jump from 4 to 24000 vertices.
    for (size_t i = 1; i < kCount; ++i) sprites->dirty(nodes[i]) &= ~NodeFlags::RENDER;
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    for (size_t i = 1; i < kCount; ++i) sprites->dirty(nodes[i]) |= NodeFlags::RENDER;
    // Exactly one frame is drawn here, so the record under test is the one made while the store
    // grew. A further frame could replace or refresh it and hide a stale address.
    frame();
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    sprites->setPosition(nodes[0], -0.5f, 0);
    frame();
    const auto* stored =
        reinterpret_cast<const Vertex*>(batcher()->getBuffer(VertexFormat::PosUvColor)->getVertexBytes());
    EXPECT_FLOAT_EQ(stored[0].x, -0.75f);
    // Vertex 4 is the first of the second sprite, which did not move.
    EXPECT_FLOAT_EQ(stored[4].x, 0.25f);
}

// Sprites whose script marks each in-place write in their flag word: a frame reuses the
// last batches reading only the marked ones, and whatever was marked reaches the store.
class MarkedWritesTest : public FlowFixture {
public:
    // Large enough to spread marked sprites far apart with unmarked ones between them. Sprite 97
    // differs in opacity, so its stored alpha is not a plain copy of what script wrote.
    static constexpr size_t kCount = 300;
    // The one sprite drawn at half opacity.
    static constexpr size_t kFaded = 97;
    const std::array<uint8_t, 4> kWhite = {255, 255, 255, 255};

    void SetUp() override {
        FlowFixture::SetUp();
        EffectBase* red = solid(1, 0, 0);
        for (size_t i = 0; i < kCount; ++i) {
            NodeProxy* node = sprites->addRenderNode(root, 0.5f, 0);
            all.push_back(sprites->addSprite<SimpleSprite2D>(node, red, -0.25f, -0.25f, 0.25f, 0.25f));
            // States that this sprite's script will flag its in-place writes. From then on a write
            // without VERTICES_WRITTEN may be missed while the flag stays up.
            sprites->memoryOf(all.back()).flags |= AssemblerBase::MARKS_WRITES;
            if (i == kFaded) sprites->setOpacity(node, 128);
        }
        warmUp();
    }
    // Long enough for the record to rely on the marks.
    void warmUp() {
        // The frames of a plain warm-up only give a record that can be replayed. The further
        // replays are what lets it skip unmarked sprites; with fewer, the tests would pass by
        // comparing the memory and never use the marks.
        for (uint32_t i = 0; i < kWarmUpFrames + FrameReplay::kReplaysBeforeTrust; ++i) frame();
    }
    void recolour(size_t sprite, std::array<uint8_t, 4> color) {
        SpriteMemory& memory = sprites->memoryOf(all[sprite]);
        for (Vertex& vertex : memory.vertices) vertex.color = color;
        // The mark goes up after the write and before the next frame. That frame takes it down
        // again, so a later write needs a new mark.
        memory.flags |= AssemblerBase::VERTICES_WRITTEN;
    }
    std::array<uint8_t, 4> storedColour(size_t sprite) {
        const auto* stored =
            reinterpret_cast<const Vertex*>(batcher()->getBuffer(VertexFormat::PosUvColor)->getVertexBytes());
        // Reads the last of the sprite's four vertices, so a copy that stopped short would show.
        return stored[sprite * 4 + 3].color;
    }

    std::vector<SimpleSprite2D*> all;
};

TEST_F(MarkedWritesTest, MarkedWritesOfSomeSpritesReachTheFrame) {
    const std::array<uint8_t, 4> green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    // Covers both ends, two neighbours, the faded sprite and one in the middle, so runs of marked
    // sprites of different length and place are read.
    const std::vector<size_t> changed = {0, 1, 97, 150, kCount - 1};
    for (size_t i : changed) recolour(i, green);
    frame();
    for (size_t i : changed) {
        if (i != kFaded) EXPECT_EQ(storedColour(i), green) << i;
    }
    // The written alpha of 255 comes out as 128, the node's opacity: a marked write goes through
    // the opacity step like any other and is not copied raw.
    EXPECT_EQ(storedColour(kFaded), (std::array<uint8_t, 4>{0, 255, 0, 128}));
    EXPECT_EQ(storedColour(2), kWhite);
    EXPECT_GT(batcher()->getFrameStats().uploadedBytes, 0u);
    // The frame has taken the mark down. Left standing, it would have the sprite read again in
    // later frames for no reason.
    EXPECT_EQ(sprites->memoryOf(all[150]).flags & AssemblerBase::VERTICES_WRITTEN, 0u);
    // The frame kept the record, which the next marked write goes through again.
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    // Sprite 98 lies right behind the faded one and was not marked before, so this shows that the
    // record can take a different set of marks from one frame to the next.
    recolour(98, blue);
    frame();
    EXPECT_EQ(storedColour(98), blue);
    EXPECT_EQ(storedColour(0), green);
}

TEST_F(MarkedWritesTest, EveryMarkedSpriteOfAFrameReachesIt) {
    const std::array<uint8_t, 4> green = {0, 255, 0, 255};
    // Marks 100 of the 300 sprites. The faded one is not among them, as 97 leaves a remainder of
    // 1, so it must stay white with its alpha of 128.
    for (size_t i = 0; i < kCount; i += 3) recolour(i, green);
    frame();
    for (size_t i = 0; i < kCount; ++i) {
        std::array<uint8_t, 4> expected = i % 3 == 0 ? green : kWhite;
        if (i == kFaded) expected[3] = 128;
        ASSERT_EQ(storedColour(i), expected) << i;
    }
}

// What a marked sprite's flag word does not cover still reaches the frame: a write whose
// sprite stopped marking, one to memory that another sprite shows too, and new indices.
TEST_F(MarkedWritesTest, WritesTheMarksDoNotCoverReachTheFrame) {
    const std::array<uint8_t, 4> green = {0, 255, 0, 255};
    const size_t shown = 10, sharer = 200;
    SpriteMemory& memory = sprites->memoryOf(all[shown]);
    all[sharer]->getRenderDataList()->updateMesh(0, sourceOfVector(memory.vertices), sourceOfVector(memory.indices));
    // The shared mesh changes the record, which must earn its reliance on the marks again before
    // the writes below mean anything.
    warmUp();
    SpriteMemory& unmarking = sprites->memoryOf(all[50]);
    // The write that follows carries no mark. The missing MARKS_WRITES is the only sign that this
    // sprite's memory has to be compared again.
    unmarking.flags &= ~AssemblerBase::MARKS_WRITES;
    unmarking.vertices[3].color = green;
    frame();
    EXPECT_EQ(storedColour(50), green);
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    // The write is marked on the shown sprite's flag word only.
    recolour(shown, green);
    frame();
    EXPECT_EQ(storedColour(shown), green);
    // The sharer's own flag word says nothing of the write, so the record must know that both
    // sprites show the same memory.
    EXPECT_EQ(storedColour(sharer), green);
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    SpriteMemory& turned = sprites->memoryOf(all[60]);
    const uint16_t indices[6] = {0, 1, 3, 0, 3, 2};
    std::copy(indices, indices + 6, turned.indices.begin());
    turned.flags |= AssemblerBase::VERTICES_WRITTEN;
    frame();
    // Indices are stored relative to the buffer, not the sprite: sprite 60 starts at vertex 240,
    // so the written 3 becomes 243, at place 60 * 6 + 2 = 362. The same mark covers vertices and
    // indices.
    EXPECT_EQ(batcher()->getBuffer(VertexFormat::PosUvColor)->getIndices()[60 * 6 + 2], 60 * 4 + 3);
}

// A record of marked sprites too large for one thread: its flag words are read in halves,
// and its nodes' flag words and culling masks compared a run at a time. A change to any
// sprite of it, in either half or where the halves and the runs meet, reaches the frame.
class LargeMarkedFrameTest;

struct MarkedChange {
    std::string name;
    std::function<void(LargeMarkedFrameTest*, size_t)> change;
    std::function<void(LargeMarkedFrameTest*, size_t)> check;
};

void PrintTo(const MarkedChange& change, std::ostream* out) { *out << change.name; }

// Runs each change against each chosen sprite. The tuple's first element is the change and its
// second the index of the sprite, which both functions of the change receive.
class LargeMarkedFrameTest : public LargeScene,
                             public ::testing::WithParamInterface<std::tuple<MarkedChange, size_t>> {
public:
    void SetUp() override {
        FlowFixture::SetUp();
        build(AssemblerBase::MARKS_WRITES);
        // As many frames as the record needs before it relies on the marks; the plain warm-up
        // count alone would leave it comparing all the memory.
        for (uint32_t i = 0; i < kWarmUpFrames + FrameReplay::kReplaysBeforeTrust; ++i) frame();
    }
    BatchMeshBuffer* buffer() { return batcher()->getBuffer(VertexFormat::PosUvColor); }
    const Vertex& stored(size_t sprite, size_t vertex) {
        return reinterpret_cast<const Vertex*>(buffer()->getVertexBytes())[sprite * 4 + vertex];
    }
    SpriteMemory& memoryOf(size_t sprite) { return sprites->memoryOf(all[sprite]); }
    SpriteScene& builder() { return *sprites; }
    size_t models() { return batcher()->getFrameStats().models; }
};

TEST_P(LargeMarkedFrameTest, ChangeToOneSpriteReachesTheFrame) {
    ASSERT_TRUE(flow->getMatrixPasses().hasWorker());
    ASSERT_TRUE(batcher()->getReplay().matches(root));
    const MarkedChange& change = std::get<0>(GetParam());
    const size_t sprite = std::get<1>(GetParam());
    change.change(this, sprite);
    frame();
    change.check(this, sprite);
}

using Marked = LargeMarkedFrameTest;
const std::array<uint8_t, 4> kMarkedGreen = {0, 255, 0, 255};

INSTANTIATE_TEST_SUITE_P(
    Changes, LargeMarkedFrameTest,
    ::testing::Combine(
        ::testing::Values(
            MarkedChange{"VerticesWrittenAndMarked",
                         [](Marked* t, size_t i) {
                             t->memoryOf(i).vertices[3].color = kMarkedGreen;
                             t->memoryOf(i).flags |= AssemblerBase::VERTICES_WRITTEN;
                         },
                         [](Marked* t, size_t i) { EXPECT_EQ(t->stored(i, 3).color, kMarkedGreen); }},
            MarkedChange{"RebuildAsked",
                         [](Marked* t, size_t i) {
                             // The left edge moves from -0.25 to -0.125, so with the node at 0.5
                             // the rebuilt vertex lies at 0.375. Writing the rectangle alone
                             // changes no vertex; the flag asks for them to be made again from it.
                             t->memoryOf(i).local[0] = -0.125f;
                             t->memoryOf(i).flags |= AssemblerBase::REBUILD_VERTICES;
                         },
                         [](Marked* t, size_t i) { EXPECT_FLOAT_EQ(t->stored(i, 0).x, 0.375f); }},
            MarkedChange{"NodeMoved", [](Marked* t, size_t i) { t->builder().setPosition(t->nodes[i], -0.5f, 0); },
                         [](Marked* t, size_t i) { EXPECT_FLOAT_EQ(t->stored(i, 0).x, -0.75f); }},
            MarkedChange{"NodeMovedAndVerticesWritten",
                         [](Marked* t, size_t i) {
                             // Two reasons to touch one sprite in one frame: the move rewrites
                             // positions and the mark announces a colour. Handling one must not
                             // make the frame drop the other.
                             t->builder().setPosition(t->nodes[i], -0.5f, 0);
                             t->memoryOf(i).vertices[3].color = kMarkedGreen;
                             t->memoryOf(i).flags |= AssemblerBase::VERTICES_WRITTEN;
                         },
                         [](Marked* t, size_t i) {
                             EXPECT_FLOAT_EQ(t->stored(i, 0).x, -0.75f);
                             EXPECT_EQ(t->stored(i, 3).color, kMarkedGreen);
                         }},
            MarkedChange{"MarksDroppedAndNodeMoved",
                         [](Marked* t, size_t i) {
                             // The colour is written without a mark and the sprite no longer
                             // promises any, while its move gives the frame another reason to
                             // visit it. Both the new place and the new colour have to arrive.
                             t->memoryOf(i).flags &= ~AssemblerBase::MARKS_WRITES;
                             t->memoryOf(i).vertices[3].color = kMarkedGreen;
                             t->builder().setPosition(t->nodes[i], -0.5f, 0);
                         },
                         [](Marked* t, size_t i) {
                             EXPECT_FLOAT_EQ(t->stored(i, 0).x, -0.75f);
                             EXPECT_EQ(t->stored(i, 3).color, kMarkedGreen);
                         }},
            // Too many moved for the marks: every sprite is compared or written.
            MarkedChange{"HalfTheNodesMoved",
                         [](Marked* t, size_t i) {
                             // Starts at the chosen sprite's parity and steps by two, so the
                             // chosen sprite is itself among the moved ones.
                             for (size_t k = i % 2; k < Marked::kCount; k += 2) {
                                 t->builder().setPosition(t->nodes[k], -0.5f, 0);
                             }
                             t->memoryOf(i ^ 1).vertices[3].color = kMarkedGreen;
                             t->memoryOf(i ^ 1).flags |= AssemblerBase::VERTICES_WRITTEN;
                         },
                         [](Marked* t, size_t i) {
                             EXPECT_FLOAT_EQ(t->stored(i, 0).x, -0.75f);
                             EXPECT_FLOAT_EQ(t->stored(i ^ 1, 0).x, 0.25f);
                             EXPECT_EQ(t->stored(i ^ 1, 3).color, kMarkedGreen);
                         }},
            MarkedChange{"RenderFlagCleared",
                         [](Marked* t, size_t i) { t->builder().dirty(t->nodes[i]) &= ~NodeFlags::RENDER; },
                         [](Marked* t, size_t) { EXPECT_EQ(t->buffer()->getIndexOffset(), (Marked::kCount - 1) * 6); }},
            MarkedChange{"CullingMaskWritten",
                         [](Marked* t, size_t i) { *const_cast<int32_t*>(t->nodes[i]->getCullingMaskElement()) = 2; },
                         [](Marked* t, size_t i) {
                             // Sprites of different culling masks cannot share a model. One odd
                             // sprite at either end leaves two runs, itself and the rest; one in
                             // the middle cuts the rest in two and makes three.
                             EXPECT_EQ(t->models(), i == 0 || i == Marked::kCount - 1 ? 2u : 3u);
                         }}),
        ::testing::Values(0, LargeMarkedFrameTest::kCount / 2 - 1, LargeMarkedFrameTest::kCount / 2,
                          LargeMarkedFrameTest::kCount - 1)),
    [](const ::testing::TestParamInfo<std::tuple<MarkedChange, size_t>>& info) {
        // Gives names such as NodeMoved_0. The index keeps them apart, since the same change
        // appears once for each sprite.
        return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
    });

// The first and last sprites and the two on either side of the middle, where a wrong bound of a
// half would skip or repeat one.
INSTANTIATE_TEST_SUITE_P(Halves, LargeFrameReplayTest,
                         ::testing::Values(0, LargeFrameReplayTest::kCount / 2 - 1, LargeFrameReplayTest::kCount / 2,
                                           LargeFrameReplayTest::kCount - 1));

using Self = FrameReplayTest;
const std::array<uint8_t, 4> kGreen = {0, 255, 0, 255};

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameReplayTest,
    ::testing::Values(
        ChangeCase{"ColourWrittenInPlace", [](Self* t) { t->memory().vertices[2].color = kGreen; },
                   [](Self* t) { EXPECT_EQ(t->storedVertices()[2].color, kGreen); }},
        ChangeCase{"PositionWrittenInPlace", [](Self* t) { t->memory().vertices[1].x = 0.875f; },
                   [](Self* t) { EXPECT_FLOAT_EQ(t->storedVertices()[1].x, 0.875f); }},
        ChangeCase{"UvWrittenInPlace", [](Self* t) { t->memory().vertices[3].u = 0.5f; },
                   [](Self* t) { EXPECT_FLOAT_EQ(t->storedVertices()[3].u, 0.5f); }},
        ChangeCase{"MeshArraysReplaced", [](Self* t) { t->replaceMesh(kGreen); },
                   [](Self* t) { EXPECT_EQ(t->storedVertices()[0].color, kGreen); }},
        ChangeCase{"IndicesWrittenInPlace",
                   [](Self* t) {
                       // Only the order of the corners changes. The sprite is the first in the
                       // buffer, so its indices are stored as written and place 2 holds 3.
                       const uint16_t turned[6] = {0, 1, 3, 0, 3, 2};
                       std::copy(turned, turned + 6, t->memory().indices.begin());
                   },
                   [](Self* t) { EXPECT_EQ(t->storedIndices()[2], 3); }},
        ChangeCase{"CullingMaskWrittenInPlace",
                   [](Self* t) { *const_cast<int32_t*>(t->node->getCullingMaskElement()) = 0; },
                   [](Self* t) { EXPECT_EQ(t->draws(), 0); }},
        ChangeCase{"RenderFlagCleared", [](Self* t) { t->builder().dirty(t->node) &= ~NodeFlags::RENDER; },
                   [](Self* t) { EXPECT_EQ(t->draws(), 0); }},
        ChangeCase{"NodeMoved", [](Self* t) { t->builder().setPosition(t->node, -0.5f, 0); },
                   [](Self* t) {
                       EXPECT_FLOAT_EQ(t->storedVertices()[0].x, -0.75f);
                       // Only the four vertices are sent again, without indices. On screen the
                       // sprite now covers pixels 4 to 12, so its old centre at 24 must be empty:
                       // the replayed frame may not leave the earlier quad behind.
                       EXPECT_EQ(t->uploaded(), 4 * sizeof(Vertex));
                       EXPECT_TRUE(near(t->at(8, 16), {255, 0, 0, 255}));
                       EXPECT_FALSE(near(t->at(24, 16), {255, 0, 0, 255}));
                   }},
        ChangeCase{"ParentMoved", [](Self* t) { t->builder().setPosition(t->rootNode(), 0.25f, 0); },
                   [](Self* t) { EXPECT_FLOAT_EQ(t->storedVertices()[0].x, 0.5f); }},
        ChangeCase{"OpacityChanged", [](Self* t) { t->builder().setOpacity(t->node, 128); },
                   [](Self* t) { EXPECT_EQ(t->storedVertices()[0].color[3], 128); }},
        ChangeCase{"RebuildAskedAfterTheRectangleChanged",
                   [](Self* t) {
                       t->memory().local[0] = -0.125f;
                       t->memory().flags |= AssemblerBase::REBUILD_VERTICES;
                   },
                   [](Self* t) { EXPECT_FLOAT_EQ(t->storedVertices()[0].x, 0.375f); }},
        ChangeCase{"SpriteAdded",
                   [](Self* t) {
                       // The new sprite uses the same effect, so it joins the batch and the draw
                       // count stays at one.
                       NodeProxy* other = t->builder().addRenderNode(t->rootNode(), 0, 0);
                       t->builder().addSprite<SimpleSprite2D>(other, t->red, -0.1f, -0.1f, 0.1f, 0.1f);
                   },
                   [](Self* t) {
                       EXPECT_EQ(t->draws(), 1);
                       // The second quad starts at vertex 4 and its last corner is 2, so the
                       // twelfth index is 6. Pixel (16, 16) is the middle of the new sprite at the
                       // origin.
                       EXPECT_EQ(t->storedIndices()[11], 6);
                       EXPECT_TRUE(near(t->at(16, 16), {255, 0, 0, 255}));
                   }},
        ChangeCase{"EffectColourChanged", [](Self* t) { t->recolourRed(0, 1, 0); },
                   [](Self* t) { EXPECT_TRUE(near(t->at(24, 16), {0, 255, 0, 255})); }},
        ChangeCase{"EffectReplaced", [](Self* t) { t->sprite->updateEffect(0, t->blue()); },
                   [](Self* t) { EXPECT_TRUE(near(t->at(24, 16), {0, 0, 255, 255})); }},
        ChangeCase{"VisitDisabled", [](Self* t) { t->node->enableVisit(false); },
                   [](Self* t) { EXPECT_EQ(t->draws(), 0); }},
        ChangeCase{"AssemblerRemoved", [](Self* t) { t->node->clearAssembler(); },
                   [](Self* t) { EXPECT_EQ(t->draws(), 0); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
