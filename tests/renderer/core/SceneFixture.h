#pragma once

#include "RendererTestSupport.h"

#include "renderer/core/Camera.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Model.h"
#include "renderer/core/Scene.h"

#include <array>
#include <deque>
#include <memory>
#include <string>

namespace kite {
namespace renderer {
namespace test {

using Rgba = std::array<uint8_t, 4>;

// A forward renderer drawing into a 32 x 32 offscreen target through an orthographic
// camera at z = 10 that looks down -z and sees x and y from -1 to 1. Templates:
// "unlit" (uniform vec4 color), "textured" (sampler mainTexture), "lit" (the light
// uniforms), "builtins" (camera position and time), "caster" (black, placed by the
// shadow caster matrix), "shadowed" (samples kt_shadow_map_0) and "cubed" (a cube map).
class SceneFixture : public GfxTest {
protected:
    static constexpr int kSize = 32;

    void SetUp() override;
    void TearDown() override;

    // A model of a quad from (left, bottom) to (right, top) placed at depth z.
    Model* addModel(EffectBase* effect, float left, float bottom, float right, float top, float z = 0);
    // A pass of the template with a colour property.
    Pass* colorPass(const std::string& stage, float r, float g, float b, float a, const std::string& program = "unlit");
    Pass* blended(Pass* pass);
    Camera* addCamera(int32_t priority = 0);
    void render(float dt = 0.016f);
    Rgba at(int x, int y) const { return target->pixel(x, y); }

    std::unique_ptr<OffscreenTarget> target;
    Texture2D* defaultTexture = nullptr;
    ForwardRenderer* renderer = nullptr;
    Scene scene;
    Camera* camera = nullptr;
    std::deque<Model> models;
};

// Channels within 2 of the expected values.
::testing::AssertionResult near(const Rgba& actual, const Rgba& expected);

}  // namespace test
}  // namespace renderer
}  // namespace kite
