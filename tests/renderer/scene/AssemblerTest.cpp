// The script-driven assemblers around the sprite path: record growth, custom and mesh
// input assemblers, tiled-map nodes between draw ranges, particle trails, and the
// middleware phases inside a frame.
#include "FlowFixture.h"

#include "middleware/MiddlewareManager.h"
#include "renderer/core/Model.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/MeshAssembler.h"
#include "renderer/scene/Particle3DAssembler.h"
#include "renderer/scene/SimpleSprite2D.h"
#include "renderer/scene/TiledMapAssembler.h"

#include <string>
#include <vector>

namespace kite {
namespace renderer {
namespace test {
namespace {

// Holds the vertex and index data as members because the render data list is given sources over
// these vectors, and frames are drawn after the helper has returned.
class AssemblerTest : public FlowFixture {
protected:
    // An assembler over a render data list of quads, one record per quad.
    template <typename T>
    T* quadsAssembler(NodeProxy* node, size_t quads, EffectBase* effect) {
        auto* assembler = new T();
        list = new RenderDataList();
        // Sized before the loop, so that no later growth moves a vector whose source was already
        // passed on.
        vertices.resize(quads);
        indices.resize(quads);
        for (size_t i = 0; i < quads; ++i) {
            // Each quad is half a unit wide and starts where the one before ends: -1, -0.5, 0 and
            // so on.
            const float x = -1 + 0.5f * static_cast<float>(i);
            vertices[i] = {{x, -1, 0, 0, {255, 255, 255, 255}}, {x + 0.5f, -1, 1, 0, {255, 255, 255, 255}},
                           {x, 1, 0, 1, {255, 255, 255, 255}}, {x + 0.5f, 1, 1, 1, {255, 255, 255, 255}}};
            indices[i] = {0, 1, 2, 1, 3, 2};
            list->updateMesh(i, sourceOfVector(vertices[i]), sourceOfVector(indices[i]));
            assembler->updateEffect(i, effect);
        }
        assembler->setVertexFormat(VertexFormat::PosUvColor);
        assembler->setRenderDataList(list);
        // The assembler keeps the list from here on, and the node keeps the assembler below. The
        // raw pointers stay usable only as long as those owners hold them.
        list->release();
        node->setAssembler(assembler);
        assembler->release();
        return assembler;
    }

    RenderDataList* list = nullptr;
    std::vector<std::vector<Vertex>> vertices;
    std::vector<std::vector<uint16_t>> indices;
};

TEST_F(AssemblerTest, RecordsGrownPastTheEndHaveNoEffectAndAreSkipped) {
    NodeProxy* node = sprites->addRenderNode(root, 0, 0);
    auto* assembler = quadsAssembler<Assembler>(node, 1, solid(1, 0, 0));
    assembler->updateEffect(3, solid(0, 1, 0));
    // Setting the effect of record 3 on an assembler with one record fills the gap, giving records
    // 0 to 3. Records 1 and 2 have neither effect nor data.
    ASSERT_EQ(assembler->getIACount(), 4u);
    EXPECT_EQ(assembler->getEffect(1), nullptr);
    EXPECT_EQ(assembler->getRecord(2)->verticesCount, -1);
    CapturedLog log;
    EXPECT_EQ(frame(), 1u);  // record 0; record 3, whose render data is missing, is logged
    EXPECT_NE(log.text().find("record 3 skipped"), std::string::npos);
}

TEST_F(AssemblerTest, CustomAssemblerRefusesInputAssemblersPastTheNextOne) {
    CustomAssembler custom;
    ASSERT_NE(custom.obtainIA(0), nullptr);
    // Input assemblers are added one at a time: after 0 and 1 the next free index is 2, so 5 would
    // leave a gap and is refused. The effects have a count of their own, still 0 here, so index 4
    // is refused too.
    ASSERT_NE(custom.obtainIA(1), nullptr);
    CapturedLog log;
    EXPECT_EQ(custom.obtainIA(5), nullptr);
    custom.updateEffect(4, solid(1, 0, 0));
    EXPECT_NE(log.text().find("CustomAssembler:updateIA index:5 is out of range"), std::string::npos);
    EXPECT_NE(log.text().find("CustomAssembler:updateEffect index:4 out of range"), std::string::npos);
    EXPECT_EQ(custom.getIACount(), 2u);
    EXPECT_EQ(custom.getEffectCount(), 0u);
    custom.retain();  // on the stack: the reference count must not reach zero
}

TEST_F(AssemblerTest, MeshDataUpdatedAgainReusesItsBuffersAndDrawsOnlyTheNewIndices) {
    NodeProxy* node = sprites->addRenderNode(root, 0.25f, 0);
    auto* mesh = new MeshAssembler();
    node->setAssembler(mesh);
    mesh->release();
    mesh->updateEffect(0, solid(1, 0, 0));
    std::vector<Vertex> quad = {{-1, -1, 0, 0, {255, 255, 255, 255}}, {0, -1, 1, 0, {255, 255, 255, 255}},
                                {-1, 1, 0, 1, {255, 255, 255, 255}}, {0, 1, 1, 1, {255, 255, 255, 255}}};
    std::vector<uint16_t> quadIndices = {0, 1, 2, 1, 3, 2};
    mesh->updateIAData(0, VertexFormat::PosUvColor, sourceOfVector(quad), sourceOfVector(quadIndices));
    // Kept to compare identity after the second update: the same objects must come back, not equal
    // new ones.
    VertexBuffer* vb = mesh->getIA(0)->getVertexBuffer();
    IndexBuffer* ib = mesh->getIA(0)->getIndexBuffer();
    std::vector<Vertex> bigger = quad;
    bigger.insert(bigger.end(), quad.begin(), quad.end());
    std::vector<uint16_t> triangle = {0, 1, 2};
    // The vertices grow from 4 to 8 while the indices shrink from 6 to 3. The count has to follow
    // the new indices, or three stale ones left in the reused buffer would be drawn as well.
    mesh->updateIAData(0, VertexFormat::PosUvColor, sourceOfVector(bigger), sourceOfVector(triangle));
    EXPECT_EQ(mesh->getIA(0)->getVertexBuffer(), vb);
    EXPECT_EQ(mesh->getIA(0)->getIndexBuffer(), ib);
    EXPECT_EQ(mesh->getIA(0)->getCount(), 3);
    ASSERT_EQ(frame(), 1u);
    EXPECT_EQ(scene.getModels()[0]->getNode(), node);  // drawn with its node's matrix
    // Element 12 of a column-major matrix is the x translation, which is the 0.25 the node was
    // placed at.
    EXPECT_FLOAT_EQ(scene.getModels()[0]->getWorldMatrix().m[12], 0.25f);
}

TEST_F(AssemblerTest, TiledMapNodesDrawBetweenTheirRecordsAndNotInTheNormalWalk) {
    EffectBase* layer = solid(1, 0, 0);
    EffectBase* object = solid(0, 1, 0);
    NodeProxy* map = sprites->addRenderNode(root, 0, 0);
    auto* tiled = quadsAssembler<TiledMapAssembler>(map, 3, layer);
    NodeProxy* attached = sprites->addRenderNode(map, 0, 0);
    sprites->addSprite<SimpleSprite2D>(attached, object, 0, 0, 0.1f, 0.1f);
    // Registers the node to be drawn just before record 2.
    tiled->updateNodes(2, {attached->getID()});
    // Records 0 and 1 share an effect and merge into one draw of 2 * 6 = 12 indices. The attached
    // node's sprite comes next and splits the batch, so record 2 becomes a third draw with 6.
    ASSERT_EQ(frame(), 3u);
    const std::vector<Model*>& models = scene.getModels();
    EXPECT_EQ(models[0]->getInputAssembler().getCount(), 12);  // records 0 and 1
    EXPECT_EQ(models[1]->getEffect(), object);
    EXPECT_EQ(models[2]->getInputAssembler().getCount(), 6);  // record 2
    // Unregistered, the node stays out of the walk until script switches its visit on.
    tiled->clearNodes(2);
    // With nothing in between, all three records merge into one draw; the second count adds the
    // attached node's sprite, now reached by the normal walk.
    EXPECT_EQ(frame(), 1u);
    attached->enableVisit(true);
    EXPECT_EQ(frame(), 2u);
}

TEST_F(AssemblerTest, ParticleTrailRecordsUseTheTrailFormat) {
    NodeProxy* node = sprites->addRenderNode(root, 0, 0);
    auto* particles = quadsAssembler<Particle3DAssembler>(node, 2, solid(1, 0, 0));
    // One vertex takes 8 + 4 + 8 + 4 = 24 bytes, while the quad data handed to the trail record
    // was laid out with 20 bytes a vertex, 80 in all.
    auto* trailFormat = new VertexFormat({{"a_position", 2, GL_FLOAT, false}, {"a_color", 4, GL_UNSIGNED_BYTE, true},
                                          {"a_uv0", 2, GL_FLOAT, false}, {"a_uv1", 1, GL_FLOAT, false}});
    particles->setTrailVertexFormat(trailFormat);
    // The indices used for a quad go up to 3, which would point past the last of the three trail
    // vertices.
    indices[1] = {0, 1, 2, 2, 1, 0};  // the trail mesh has three vertices
    trailFormat->release();
    // The format was released above but is still used as the buffer key below, which relies on the
    // assembler holding its own reference.
    frame();
    // 80 bytes of trail data at 24 bytes a vertex: three whole vertices.
    EXPECT_EQ(batcher()->getBuffer(trailFormat)->getVertexOffset(), 3u);
    // Record 0 keeps the ordinary format and puts its four vertices into a separate buffer.
    EXPECT_EQ(batcher()->getBuffer(VertexFormat::PosUvColor)->getVertexOffset(), 4u);
}

// Writes the name of each phase into a log it does not own, so the log has to outlive it.
class Recorder : public middleware::IMiddleware {
public:
    explicit Recorder(std::vector<std::string>* log) : _log(log) {}
    void update(float) override { _log->push_back("update"); }
    void render(float) override { _log->push_back("render"); }
    uint32_t getRenderOrder() const override { return 0; }

private:
    std::vector<std::string>* _log;
};

TEST_F(AssemblerTest, MiddlewareUpdatesBeforeTheMatricesAndRendersBeforeTheWalk) {
    std::vector<std::string> log;
    Recorder recorder(&log);
    middleware::MiddlewareManager::getInstance()->addMiddleware(&recorder);
    // The middleware is already registered here, so an empty log shows that a missing root stops
    // the frame before the update phase.
    flow->render(nullptr, 0.016f);  // no root: no frame at all
    EXPECT_TRUE(log.empty());
    frame();
    // The recorder lives on the stack, so it has to be taken out of the manager before the test
    // returns.
    middleware::MiddlewareManager::getInstance()->removeMiddleware(&recorder);
    // One frame runs each phase once, the update first.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "render"}));
    // The manager is a singleton; destroying it keeps its state from reaching the next test.
    middleware::MiddlewareManager::destroyInstance();
}

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
