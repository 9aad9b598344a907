/*
 * Builds a render flow and a pool of sprites on top of the base scene and draws single frames from
 * the root; the flow takes the base's device, scene and renderer, so the base is set up first and
 * torn down last.
 */
#include "FlowFixture.h"

#include "../core/RendererTestSupport.h"
#include "renderer/core/Effect.h"
#include "renderer/core/Pass.h"

#include <GLES3/gl3.h>

namespace kite {
namespace renderer {
namespace test {

void FlowFixture::SetUp() {
    SceneFixture::SetUp();
    camera->setClearFlags(DeviceGraphics::kClearColor | DeviceGraphics::kClearDepth | DeviceGraphics::kClearStencil);
    flow = std::make_unique<RenderFlow>(device, &scene, renderer);
    sprites = std::make_unique<SpriteScene>();
    root = sprites->addNode(sprites->addUnit(4), "root");
}

void FlowFixture::TearDown() {
    sprites.reset();
    flow.reset();
    SceneFixture::TearDown();
}

size_t FlowFixture::frame() {
    device->resetDrawCalls();
    flow->render(root, 0.016f);
    return batcher()->getFrameStats().models;
}

EffectBase* FlowFixture::solid(float r, float g, float b, float a, bool premultiplied) {
    Pass* pass = colorPass("transparent", r, g, b, a);
    // The source factor of one takes the colour as already multiplied by its alpha: half-opaque
    // red is 0.5, 0, 0, 0.5.
    if (premultiplied) pass->setBlend(true, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
                                      GL_ONE_MINUS_SRC_ALPHA, 0xFFFFFFFF);
    return makeEffect({pass});
}

}  // namespace test
}  // namespace renderer
}  // namespace kite
