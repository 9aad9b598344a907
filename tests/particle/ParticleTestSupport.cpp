/*
 * Sets up and tears down the shared state for tests that draw particles. SetUp must run before
 * makeNode and makeSimulator, because both use the node pool, the unit and the effect made there.
 * A test then runs frame and reads what was drawn by copying from the manager's mesh buffer with
 * vertexBytes and indices.
 */
#include "ParticleTestSupport.h"

#include <cstring>

namespace kite {
namespace test {

void ParticleTest::SetUp() {
    GfxTest::SetUp();
    manager = middleware::MiddlewareManager::getInstance();
    nodes = new renderer::test::NodePoolBuilder();
    unit = nodes->addUnit(64);
    effect = new renderer::EffectVariant();
}

void ParticleTest::TearDown() {
    // Simulators are released first, while the effect, nodes and manager they were set up with
    // still exist.
    for (ParticleSimulator* simulator : simulators) simulator->release();
    simulators.clear();
    effect->release();
    pool->clear();
    delete nodes;
    middleware::MiddlewareManager::destroyInstance();
    GfxTest::TearDown();
}

renderer::NodeProxy* ParticleTest::makeNode() {
    renderer::NodeProxy* node = nodes->addNode(unit);
    auto* assembler = new renderer::CustomAssembler();
    node->setAssembler(assembler);
    assembler->release();
    return node;
}

renderer::CustomAssembler* ParticleTest::assemblerOf(renderer::NodeProxy* node) const {
    return dynamic_cast<renderer::CustomAssembler*>(node->getAssembler());
}

ParticleSimulator* ParticleTest::makeSimulator(renderer::NodeProxy* node) {
    auto* simulator = new ParticleSimulator();
    simulator->bindNodeProxy(node != nullptr ? node : makeNode());
    simulator->setEffect(effect);
    simulator->updateUVs(uvs);
    // Enabled last, once the node, the effect and the texture coordinates are in place.
    simulator->onEnable();
    simulators.push_back(simulator);
    return simulator;
}

void ParticleTest::frame(float dt) {
    manager->update(dt);
    manager->render(dt);
}

middleware::MeshBuffer* ParticleTest::mesh() const { return manager->getMeshBuffer(5); }

std::vector<uint8_t> ParticleTest::vertexBytes(size_t from, size_t count) const {
    const uint8_t* start = mesh()->getVB().getBuffer() + from;
    return std::vector<uint8_t>(start, start + count);
}

// Counts in indices, where vertexBytes counts in bytes: from = 6 starts at byte 12.
std::vector<uint16_t> ParticleTest::indices(size_t from, size_t count) const {
    std::vector<uint16_t> out(count);
    std::memcpy(out.data(), mesh()->getIB().getBuffer() + from * 2, count * 2);
    return out;
}

}  // namespace test
}  // namespace kite
