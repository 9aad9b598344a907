#pragma once

#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "particle/ParticleSimulator.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/CustomAssembler.h"

#include "../renderer/gfx/GfxTestSupport.h"
#include "../renderer/scene/NodePoolBuilder.h"

#include <cstdint>
#include <vector>

namespace kite {
namespace test {

// A simulator bound to a fresh node with a custom assembler, an empty effect variant and
// a full set of texture coordinates, registered with the middleware manager.
class ParticleTest : public renderer::test::GfxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulator ready to draw on node (a new node when null); owned by the test.
    ParticleSimulator* makeSimulator(renderer::NodeProxy* node = nullptr);
    renderer::NodeProxy* makeNode();
    renderer::CustomAssembler* assemblerOf(renderer::NodeProxy* node) const;
    // One frame of the middleware manager.
    void frame(float dt);
    middleware::MeshBuffer* mesh() const;
    std::vector<uint8_t> vertexBytes(size_t from, size_t count) const;
    std::vector<uint16_t> indices(size_t from, size_t count) const;

    middleware::MiddlewareManager* manager = nullptr;
    renderer::test::NodePoolBuilder* nodes = nullptr;
    size_t unit = 0;
    renderer::EffectVariant* effect = nullptr;
    std::vector<ParticleSimulator*> simulators;
    const std::vector<float> uvs{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
};

}  // namespace test
}  // namespace kite
