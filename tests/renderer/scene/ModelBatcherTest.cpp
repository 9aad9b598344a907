// Batching through the render flow: how many models and draws a frame makes, and what
// the batch store holds for sprites whose ranges, opacity and matrices script controls.
#include "FlowFixture.h"

#include "renderer/core/Effect.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Model.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/SimpleSprite2D.h"
#include "renderer/scene/SlicedSprite2D.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/NodeFlags.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace kite {
namespace renderer {
namespace test {
namespace {

// Shows the batch store from both sides: the bytes the batcher wrote on the CPU, and a copy read
// back from the GPU buffer. Tests fetch the pointers again after each frame instead of keeping
// them.
class ModelBatcherTest : public FlowFixture {
protected:
    // The PosUvColor vertices the last frame wrote into the batch store.
    const Vertex* storedVertices() {
        return reinterpret_cast<const Vertex*>(batcher()->getBuffer(VertexFormat::PosUvColor)->getVertexBytes());
    }
    const uint16_t* storedIndices() { return batcher()->getBuffer(VertexFormat::PosUvColor)->getIndices(); }

    // The sprites differ in nothing that splits a batch, so with one effect the number of models
    // depends on the page capacity alone.
    void addSprites(size_t count, EffectBase* effect) {
        for (size_t i = 0; i < count; ++i) {
            NodeProxy* node = sprites->addRenderNode(root, 0, 0);
            sprites->addSprite<SimpleSprite2D>(node, effect, -0.01f, -0.01f, 0.01f, 0.01f);
        }
    }

    // What the GPU holds of the first page's vertex buffer.
    std::vector<Vertex> uploadedVertices(size_t count) {
        // The vector is value-initialised, so if mapping fails the caller compares against those
        // values and not against uninitialised memory.
        std::vector<Vertex> out(count);
        // Bound through the state cache, not with a direct GL call, so the cache still knows the
        // real binding when the next frame draws.
        glStateCache::bindBuffer(GL_ARRAY_BUFFER, batcher()->getBuffer(VertexFormat::PosUvColor)->getVB()->getHandle());
        const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(Vertex)), GL_MAP_READ_BIT);
        if (mapped != nullptr) std::memcpy(out.data(), mapped, count * sizeof(Vertex));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glStateCache::bindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }
    size_t uploaded() const { return flow->getModelBatcher()->getFrameStats().uploadedBytes; }
};

TEST_F(ModelBatcherTest, ThousandSpritesOfOneEffectAreOneDraw) {
    addSprites(1000, solid(1, 0, 0));
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(device->getDrawCalls(), 1);
    // Each sprite has two triangles, so 1000 sprites give 1000 * 6 = 6000 indices.
    EXPECT_EQ(scene.getModels()[0]->getInputAssembler().getCount(), 6000);
}

// A page takes at most 65535 vertices. 16383 sprites use 65532 of them, and the four of the next
// sprite would make 65536, so that one sprite opens the second page.
TEST_F(ModelBatcherTest, SixteenThousandThreeHundredEightyFourSpritesNeedASecondPage) {
    addSprites(16384, solid(1, 0, 0));
    EXPECT_EQ(frame(), 2u);
    EXPECT_EQ(device->getDrawCalls(), 2);
    const InputAssembler& second = scene.getModels()[1]->getInputAssembler();
    EXPECT_EQ(second.getStart(), 0);  // the second page's indices restart at vertex 0
    EXPECT_EQ(second.getCount(), 6);
    // Each page has a vertex buffer of its own, which is why the two pages can't share a draw.
    EXPECT_NE(second.getVertexBuffer(), scene.getModels()[0]->getInputAssembler().getVertexBuffer());
    EXPECT_EQ(batcher()->getBuffer(VertexFormat::PosUvColor)->getPageCount(), 2u);
    EXPECT_EQ(frame(), 2u);  // pages are reused
    EXPECT_EQ(batcher()->getBuffer(VertexFormat::PosUvColor)->getPageCount(), 2u);
}

// The variants are two objects with the same hash, so the batcher has to compare hashes and not
// pointers to put both sprites in one batch of 2 * 6 = 12 indices.
TEST_F(ModelBatcherTest, EqualVariantHashesShareABatchAndDifferentCullingMasksDoNot) {
    auto* effect = static_cast<Effect*>(solid(1, 0, 0));
    auto* a = new EffectVariant(effect);
    auto* b = new EffectVariant(effect);
    a->updateHash(7);
    b->updateHash(7);
    NodeProxy* first = sprites->addRenderNode(root, 0, 0);
    NodeProxy* second = sprites->addRenderNode(root, 0, 0);
    sprites->addSprite<SimpleSprite2D>(first, a, 0, 0, 1, 1);
    sprites->addSprite<SimpleSprite2D>(second, b, 0, 0, 1, 1);
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(scene.getModels()[0]->getInputAssembler().getCount(), 12);
    // Written straight into the unit's array with no dirty flag raised, so the next frame has to
    // notice the new mask by comparing it.
    sprites->unit(second->getUnitID()).cullingMask[second->getIndex()] = 2;
    EXPECT_EQ(frame(), 2u);
    // The references from new are given up after the last frame that draws with the variants.
    a->release();
    b->release();
}

// The three sprites share an effect and would be one batch; the middle one splits them because it
// is drawn with its node's matrix. The batch after it must start with no node and no offset.
TEST_F(ModelBatcherTest, UseModelSpriteStartsItsOwnBatchCarryingItsOwnNode) {
    EffectBase* effect = solid(1, 0, 0);
    NodeProxy* plain = sprites->addRenderNode(root, 0, 0);
    NodeProxy* placed = sprites->addRenderNode(root, 0.5f, 0);
    NodeProxy* after = sprites->addRenderNode(root, 0, 0);
    sprites->addSprite<SimpleSprite2D>(plain, effect, 0, 0, 1, 1);
    sprites->addSprite<SimpleSprite2D>(placed, effect, 0, 0, 1, 1)->setUseModel(true);
    sprites->addSprite<SimpleSprite2D>(after, effect, 0, 0, 1, 1);
    ASSERT_EQ(frame(), 3u);
    const std::vector<Model*>& models = scene.getModels();
    EXPECT_EQ(models[0]->getNode(), nullptr);
    EXPECT_EQ(models[1]->getNode(), placed);
    // Element 12 is the x translation of the matrix, here the 0.5 the node was placed at.
    EXPECT_FLOAT_EQ(models[1]->getWorldMatrix().m[12], 0.5f);
    EXPECT_EQ(models[2]->getNode(), nullptr);  // not the node of the batch before it
    EXPECT_FLOAT_EQ(models[2]->getWorldMatrix().m[12], 0);
}

TEST_F(ModelBatcherTest, MoreBatchesThanPooledModelsGrowThePoolOnce) {
    for (int i = 0; i < 20; ++i) {
        NodeProxy* node = sprites->addRenderNode(root, 0, 0);
        // The effect is made anew for each sprite, unlike in the tests that share one, so no two
        // sprites merge and 20 sprites need 20 models.
        sprites->addSprite<SimpleSprite2D>(node, solid(1, 0, 0), 0, 0, 0.1f, 0.1f);
    }
    EXPECT_EQ(frame(), 20u);
    EXPECT_EQ(batcher()->getModelPoolSize(), 20u);
    EXPECT_EQ(frame(), 20u);
    // The second frame needs as many models as the first and must take them from the pool without
    // adding to it.
    EXPECT_EQ(batcher()->getModelPoolSize(), 20u);
}

TEST_F(ModelBatcherTest, CustomAssemblerClosesTheCommonBatchAndMergesContinuingRanges) {
    EffectBase* effect = solid(1, 0, 0);
    NodeProxy* sprite = sprites->addRenderNode(root, 0, 0);
    sprites->addSprite<SimpleSprite2D>(sprite, effect, 0, 0, 1, 1);
    // Two triangles written out as six vertices. The assemblers below pass no index buffer, so
    // their ranges count vertices.
    const std::vector<Vertex> quads = quadTriangles(-1, -1, 0, 0, {255, 255, 255, 255});
    VertexBuffer* vb = VertexBuffer::create(device, VertexFormat::PosUvColor, GL_STATIC_DRAW, quads.data(),
                                            quads.size() * sizeof(Vertex), static_cast<uint32_t>(quads.size()));
    std::vector<CustomAssembler*> customs;
    for (int i = 0; i < 2; ++i) {
        NodeProxy* node = sprites->addRenderNode(root, 0, 0);
        auto* custom = new CustomAssembler();
        custom->updateIABuffer(0, vb, nullptr);
        // The ranges are start 0 with count 3 and start 3 with count 3. With the same buffer and
        // effect they can become one range from 0 with count 6.
        custom->updateIARange(0, 3 * i, 3);  // the second continues the first
        custom->updateEffect(0, effect);
        node->setAssembler(custom);
        // Gives up the reference from new; from here on the node's assembler slot is what keeps
        // the object for the frame.
        custom->release();
        customs.push_back(custom);
    }
    // One model for the sprite and one for both custom assemblers. The sprite's batch has to be
    // closed first because its vertices are in the batch store, not in vb.
    ASSERT_EQ(frame(), 2u);
    EXPECT_EQ(scene.getModels()[0]->getInputAssembler().getVertexBuffer(),
              batcher()->getBuffer(VertexFormat::PosUvColor)->getVB());
    const InputAssembler& merged = scene.getModels()[1]->getInputAssembler();
    EXPECT_EQ(merged.getVertexBuffer(), vb);
    EXPECT_EQ(merged.getStart(), 0);
    EXPECT_EQ(merged.getCount(), 6);
}

// Script may write a sprite's colours or frame straight into its render data: unchanged
// bytes stay where the GPU has them, changed ones reach it, and so does what a page
// uploaded smaller no longer holds.
TEST_F(ModelBatcherTest, OnlyBytesTheGpuDoesNotHoldAreUploaded) {
    const Rgba white = {255, 255, 255, 255}, red = {255, 0, 0, 255};
    EffectBase* effect = solid(1, 0, 0);
    NodeProxy* first = sprites->addRenderNode(root, 0, 0);
    NodeProxy* second = sprites->addRenderNode(root, 0, 0);
    // The references reach the arrays script would write, so the changes below go in without any
    // update call or dirty flag.
    SpriteMemory& a = sprites->memoryOf(sprites->addSprite<SimpleSprite2D>(first, effect, -1, -1, 0, 1, white));
    SpriteMemory& b = sprites->memoryOf(sprites->addSprite<SimpleSprite2D>(second, effect, 0, -1, 1, 1, white));
    frame();
    // Two sprites make 8 vertices and 12 indices, and the first frame has to send all of them.
    EXPECT_EQ(uploaded(), 8 * sizeof(Vertex) + 12 * sizeof(uint16_t));
    frame();
    EXPECT_EQ(uploaded(), 0u);
    // Sending nothing must not mean drawing nothing: the sprites are still drawn from what the GPU
    // holds.
    EXPECT_EQ(device->getDrawCalls(), 1);

    for (Vertex& v : b.vertices) v.color = red;
    frame();
    EXPECT_EQ(uploaded(), 8 * sizeof(Vertex));  // the indices did not change
    // Vertices 0 to 3 belong to the first sprite, so vertex 4 is the first one of the second
    // sprite.
    EXPECT_EQ(uploadedVertices(8)[4].color, red);

    // The page shrinks to the first sprite, changed: the GPU store is remade that small...
    a.vertices[0].color = red;
    *second->getDirtyFlags() &= ~NodeFlags::RENDER;
    frame();
    EXPECT_EQ(uploaded(), 4 * sizeof(Vertex));
    // ...so the second sprite's bytes, still in the store, must be sent again.
    *second->getDirtyFlags() |= NodeFlags::RENDER;
    frame();
    EXPECT_EQ(uploaded(), 8 * sizeof(Vertex));  // the GPU still holds all twelve indices
    // Vertex 7 has not changed since it was made red. A check that compares just the bytes in the
    // CPU store would find nothing to send, though the smaller GPU buffer had lost it.
    EXPECT_EQ(uploadedVertices(8)[7].color, red);
}

TEST_F(ModelBatcherTest, SimpleSpriteCornersComeFromItsLocalRectangle) {
    NodeProxy* node = sprites->addRenderNode(root, 100, 0);
    sprites->addSprite<SimpleSprite2D>(node, solid(1, 0, 0), -50, -25, 50, 25);
    frame();
    const Vertex* v = storedVertices();
    // The corners run left to right along the lower edge, then along the upper one. With the node
    // at x 100, the local -50 and 50 become 50 and 150; y stays as it was because the node is at y
    // 0.
    const float expected[4][2] = {{50, -25}, {150, -25}, {50, 25}, {150, 25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    }
    sprites->setPosition(node, 200, 0);
    frame();
    // The left edge is now 200 - 50 = 150.
    EXPECT_FLOAT_EQ(storedVertices()[0].x, 150);
}

// The render data keeps where script put the vertices; moving the node twice must not
// move the sprite from where the first move left it.
TEST_F(ModelBatcherTest, SpriteVerticesAreTransformedFromTheirLocalPositionsEveryTime) {
    NodeProxy* node = sprites->addRenderNode(root, 100, 0);
    AssemblerSprite* sprite = sprites->addSprite<AssemblerSprite>(node, solid(1, 0, 0), -1, -1, 1, 1);
    frame();
    EXPECT_FLOAT_EQ(storedVertices()[0].x, 99);
    sprites->setPosition(node, 200, 0);
    frame();
    // The result is 200 - 1 = 199. Transforming the stored 99 again would give 299.
    EXPECT_FLOAT_EQ(storedVertices()[0].x, 199);
    // The script's own vertex still holds the local -1, since the world position is written
    // elsewhere.
    EXPECT_FLOAT_EQ(sprites->memoryOf(sprite).vertices[0].x, -1);
    frame();  // unchanged node: the cached world positions are copied
    EXPECT_FLOAT_EQ(storedVertices()[3].x, 201);
}

TEST_F(ModelBatcherTest, SlicedSpriteWritesAGridOfColumnsAndRows) {
    NodeProxy* node = sprites->addRenderNode(root, 0, 0);
    // Made with an empty rectangle, because its vertices, indices and local data are all replaced
    // below.
    auto* sliced = sprites->addSprite<SlicedSprite2D>(node, solid(1, 0, 0), 0, 0, 0, 0);
    SpriteMemory& memory = sprites->memoryOf(sliced);
    memory.vertices.resize(16);
    memory.indices.clear();
    for (uint16_t i = 0; i < 16; ++i) memory.indices.push_back(i);
    // The values are four x, y pairs. Column c takes its x from pair c and row r its y from pair
    // r, so the vertex at row 2, column 1, stored at 4 * 2 + 1 = 9, is at (1, 12).
    memory.local = {0, 10, 1, 11, 2, 12, 3, 13};
    // The vectors have to be handed over again because resizing may have moved their storage and
    // changed their lengths.
    sliced->getRenderDataList()->updateMesh(0, sourceOfVector(memory.vertices), sourceOfVector(memory.indices));
    SharedArray::Source local;
    local.data = memory.local.data();
    local.byteLength = sizeof(memory.local);
    sliced->setLocalData(local);
    frame();
    const Vertex* v = storedVertices();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(v[4 * r + c].x, static_cast<float>(c)) << r << "," << c;
            EXPECT_FLOAT_EQ(v[4 * r + c].y, static_cast<float>(10 + r)) << r << "," << c;
        }
    }
}

// The name becomes the suffix of the generated test's name, so it may hold only characters gtest
// accepts there.
struct OpacityCase {
    const char* name;
    bool premultiplied;
    std::array<uint8_t, 4> expected;
};

class ModelBatcherOpacityTest : public ModelBatcherTest, public ::testing::WithParamInterface<OpacityCase> {};

// Node opacity 128 over script colour (200, 100, 50, 255). Changing opacity several
// times must give the same bytes as changing it once.
TEST_P(ModelBatcherOpacityTest, OpacityIsAppliedToTheScriptColoursWithoutCompounding) {
    NodeProxy* node = sprites->addRenderNode(root, 0, 0);
    auto* sprite = sprites->addSprite<SimpleSprite2D>(node, solid(1, 1, 1, 1, GetParam().premultiplied), 0, 0, 1,
                                                      1, {200, 100, 50, 255});
    sprite->enableDirty(AssemblerBase::REAPPLY_OPACITY);
    // The last value is the one checked. If each change scaled the bytes left by the one before,
    // alpha would go 64, then about 50, then about 25 instead of ending at 128.
    for (uint8_t opacity : {64, 200, 128}) {
        sprites->setOpacity(node, opacity);
        frame();
    }
    // One more frame with no change at all: the stored colours must stay as they are and not be
    // scaled again.
    frame();
    EXPECT_EQ(storedVertices()[2].color, GetParam().expected);
    // The script's colours are the source for each new opacity, so they must keep their full
    // values.
    EXPECT_EQ(sprites->memoryOf(sprite).vertices[2].color, (std::array<uint8_t, 4>{200, 100, 50, 255}));
}

// Alpha becomes 255 * 128 / 255 = 128 in both cases. The straight effect leaves the colour alone;
// the premultiplied one scales it too, so 200, 100 and 50 become about 100, 50 and 25.
INSTANTIATE_TEST_SUITE_P(Blending, ModelBatcherOpacityTest,
                         ::testing::Values(OpacityCase{"straight", false, {200, 100, 50, 128}},
                                           OpacityCase{"premultiplied", true, {100, 50, 25, 128}}),
                         [](const ::testing::TestParamInfo<OpacityCase>& info) { return info.param.name; });

// A mesh index or a count of -1 also appears in cases whose fault lies in another field, so -1
// there is a valid setting. firstIndex replaces the first entry of the sprite's index data.
struct BadRange {
    const char* name;
    int32_t meshIndex, verticesStart, verticesCount, indicesStart, indicesCount;
    uint16_t firstIndex;
};

class ModelBatcherRangeTest : public ModelBatcherTest, public ::testing::WithParamInterface<BadRange> {};

// Ranges and indices are script's: one that leaves the render data skips the record
// with a log line, and the rest of the frame still draws.
TEST_P(ModelBatcherRangeTest, RecordOutsideItsRenderDataIsSkippedWithALogLine) {
    const BadRange& bad = GetParam();
    EffectBase* effect = solid(1, 0, 0);
    NodeProxy* node = sprites->addRenderNode(root, 0, 0);
    NodeProxy* good = sprites->addRenderNode(root, 0, 0);
    auto* sprite = sprites->addSprite<AssemblerSprite>(node, effect, 0, 0, 1, 1);
    // An intact sprite with the same effect shows that skipping the bad record does not end the
    // frame or the batch.
    sprites->addSprite<SimpleSprite2D>(good, effect, 0, 0, 1, 1);
    sprite->updateMeshIndex(0, bad.meshIndex);
    sprite->updateVerticesRange(0, bad.verticesStart, bad.verticesCount);
    sprite->updateIndicesRange(0, bad.indicesStart, bad.indicesCount);
    sprites->memoryOf(sprite).indices[0] = bad.firstIndex;
    CapturedLog log;
    EXPECT_EQ(frame(), 1u);
    // The bad range is still there in the second frame, which gives a repeated log line the chance
    // to show up.
    frame();
    EXPECT_EQ(scene.getModels()[0]->getInputAssembler().getCount(), 6);  // the good sprite only
    const std::string text = log.text();
    EXPECT_NE(text.find("Assembler:fillBuffers record 0 skipped"), std::string::npos) << text;
    // The first and the last match are at the same place only if the word occurs once; the check
    // above has already ruled out no match.
    EXPECT_EQ(text.find("skipped"), text.rfind("skipped"));  // once, not every frame
}

// The sprite has four vertices and six indices. Start 2 with count 3 would need vertex 4, past the
// last one, 3; start 4 with count 6 ends at index 10; index 4 names no vertex; and a range from
// vertex 1 leaves out vertex 0, which an index still names.
INSTANTIATE_TEST_SUITE_P(
    Script, ModelBatcherRangeTest,
    ::testing::Values(BadRange{"VerticesPastTheEnd", -1, 2, 3, 0, -1, 0},
                      BadRange{"NegativeVertexStart", -1, -1, 2, 0, -1, 0},
                      BadRange{"IndicesPastTheEnd", -1, 0, -1, 4, 6, 0},
                      BadRange{"IndexNamesAVertexOutsideTheRange", -1, 0, -1, 0, -1, 4},
                      BadRange{"IndexBelowTheVertexStart", -1, 1, 3, 0, 3, 0},
                      BadRange{"MeshIndexPastTheList", 5, 0, -1, 0, -1, 0}),
    [](const ::testing::TestParamInfo<BadRange>& info) { return info.param.name; });

TEST_F(ModelBatcherTest, RequestBeyondOnePageIsRefusedWithALogLine) {
    BatchMeshBuffer* buffer = batcher()->getBuffer(VertexFormat::PosUvColor);
    // The batcher is driven by hand here, without the render flow, so the test opens the frame
    // itself and ends with terminate().
    batcher()->startFrame();
    BatchMeshBuffer::OffsetInfo offset;
    CapturedLog log;
    EXPECT_FALSE(buffer->request(65536, 6, &offset));
    EXPECT_NE(log.text().find("exceed the 65535"), std::string::npos);
    // A refused request must reserve nothing, or the next one would start at a wrong offset and
    // the full page asked for below would not fit.
    EXPECT_EQ(buffer->getVertexOffset(), 0u);
    // Exactly 65535 vertices is the largest request that one page takes.
    EXPECT_TRUE(buffer->request(65535, 6, &offset));
    batcher()->terminate();
}

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
