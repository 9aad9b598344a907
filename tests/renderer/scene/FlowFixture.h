#pragma once

#include "SpriteScene.h"

#include "../core/SceneFixture.h"
#include "renderer/scene/RenderFlow.h"

#include <memory>

namespace kite {
namespace renderer {
namespace test {

// The forward renderer of the core suite's 32 x 32 scene, fed by a render flow over a
// node pool of sprites. The camera sees x and y from -1 to 1 and clears the stencil too.
class FlowFixture : public SceneFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the render flow from the root; returns the models it made.
    size_t frame();
    // An unlit effect of one colour, blended or not, made with the core suite's helpers.
    EffectBase* solid(float r, float g, float b, float a = 1, bool premultiplied = false);
    ModelBatcher* batcher() { return flow->getModelBatcher(); }

    std::unique_ptr<RenderFlow> flow;
    std::unique_ptr<SpriteScene> sprites;
    NodeProxy* root = nullptr;
};

}  // namespace test
}  // namespace renderer
}  // namespace kite
