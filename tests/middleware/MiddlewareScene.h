#pragma once

#include "renderer/core/Scene.h"
#include "renderer/scene/RenderFlow.h"
#include "tests/renderer/gfx/GfxTestSupport.h"
#include "tests/renderer/scene/SpriteScene.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kite {
namespace renderer {
class CustomAssembler;
class EffectVariant;
class ForwardRenderer;
class NodeProxy;
}  // namespace renderer
namespace middleware {
class MeshBuffer;
}

namespace middleware {
namespace test {

using Rgba = std::array<uint8_t, 4>;

// Animation middleware drawn the way a frame draws it: a node in the node pool with a
// custom assembler, the render flow running the middleware passes and walking the tree,
// the forward renderer drawing into a 64 x 64 target through a camera that maps one unit
// to one pixel with the origin at the centre. The clear colour is a mid grey. Two
// effects sample "texture": one by the vertex colour, one tinting with a second colour.
class MiddlewareScene : public renderer::test::GfxTest {
protected:
    static constexpr int kSize = 64;
    static constexpr uint8_t kGrey = 128;

    void SetUp() override;
    void TearDown() override;

    // One frame of the render flow.
    void frame(float dt = 1.0f / 60);
    // The pixel under the point (x, y) in scene units.
    Rgba at(float x, float y) const;
    MeshBuffer* meshBuffer(int formatId = 5) const;

    std::unique_ptr<renderer::test::OffscreenTarget> target;
    renderer::ForwardRenderer* forward = nullptr;
    renderer::Scene scene;
    std::unique_ptr<renderer::RenderFlow> flow;
    std::unique_ptr<renderer::test::SpriteScene> nodes;
    renderer::NodeProxy* root = nullptr;
    renderer::NodeProxy* node = nullptr;
    renderer::CustomAssembler* assembler = nullptr;
    renderer::EffectVariant* effect = nullptr;
    renderer::EffectVariant* tintEffect = nullptr;
};

// Channels within 2 of the expected ones.
::testing::AssertionResult near(const Rgba& actual, const Rgba& expected);

}  // namespace test
}  // namespace middleware
}  // namespace kite
