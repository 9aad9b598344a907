#pragma once

#include "SpineTestData.h"

#include "middleware/IMiddleware.h"
#include "renderer/core/Scene.h"
#include "renderer/scene/RenderFlow.h"
#include "tests/renderer/gfx/GfxTestSupport.h"
#include "tests/renderer/scene/SpriteScene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace spine {
class SkeletonAnimation;
}

namespace kite {
namespace renderer {
class CustomAssembler;
class EffectVariant;
class ForwardRenderer;
class NodeProxy;
}  // namespace renderer
namespace middleware {
class IOBuffer;
class MeshBuffer;
}  // namespace middleware

namespace spinetest {

// Skeletons drawn the way a frame draws them: a node in the node pool with a custom
// assembler, the render flow running the middleware passes and walking the tree, the
// forward renderer drawing into a 64 x 64 target through a camera that maps one unit to
// one pixel with the origin at the centre. The clear colour is a mid grey.
class SpineScene : public renderer::test::GfxTest {
protected:
    static constexpr int kSize = 64;
    static constexpr uint8_t kGrey = 128;

    void SetUp() override;
    void TearDown() override;

    // A skeleton of the JSON over the test atlas, both pages textured, bound to the node
    // with the scene's effect (or the two-colour one).
    spine::SkeletonAnimation* addSkeleton(const std::string& json, bool tint = false);
    // One frame of the render flow.
    void frame(float dt = 1.0f / 60);
    // The pixel under the point (x, y) in skeleton units.
    Rgba at(float x, float y) const;
    middleware::MeshBuffer* meshBuffer(bool tint = false) const;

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
    std::unique_ptr<PageTexture> page;
    std::unique_ptr<PageTexture> page2;
    std::unique_ptr<LoadedSkeleton> loaded;
    spine::SkeletonAnimation* skeleton = nullptr;
};

// Renders first and leaves only `vertexRoom` vertices or `indexRoom` indices in the
// current page of the format-5 buffer, as a busy frame of other skeletons would.
class Filler final : public middleware::IMiddleware {
public:
    Filler(size_t vertexRoom, size_t indexRoom) : _vertexRoom(vertexRoom), _indexRoom(indexRoom) {}
    void update(float) override {}
    void render(float) override;
    uint32_t getRenderOrder() const override { return 0; }

private:
    static void fill(middleware::IOBuffer* stream, size_t room, size_t unit);
    size_t _vertexRoom;
    size_t _indexRoom;
};

// Channels within 2 of the expected ones.
::testing::AssertionResult near(const Rgba& actual, const Rgba& expected);

}  // namespace spinetest
}  // namespace kite
