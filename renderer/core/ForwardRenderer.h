#pragma once

#include "foundation/RefVector.h"
#include "foundation/math/Vec2.h"
#include "renderer/core/BaseRenderer.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace renderer {

class Camera;
class Light;

// Renders a scene once per frame: lights and their shadow maps first, one shadow view
// per shadow-casting light, then one view per camera in priority order, each through
// the stages "opaque", "shadowcast" and "transparent".
class ForwardRenderer final : public BaseRenderer {
public:
    // The application's view size in pixels, which cameras without a target of their own
    // extract their views for. The application installs it; until then it is 0 x 0.
    using ViewSizeSource = std::function<Vec2()>;
    static void setViewSizeSource(ViewSizeSource source);
    // What the source gives now.
    static Vec2 getViewSize();

    ForwardRenderer();
    ~ForwardRenderer() override;

    bool init(DeviceGraphics* device, std::vector<ProgramLib::Template>& templates, Texture2D* defaultTexture);
    void render(Scene& scene, float deltaTime);
    // One camera only; time and camera order are left alone.
    void renderCamera(Camera* camera, Scene& scene);

    const Vector<Light>& getLights() const { return _lights; }
    const Vector<Light>& getShadowLights() const { return _shadowLights; }
    size_t getLightCount() const { return _numLights; }
    const float* getTime() const { return _time; }

private:
    using FloatArray = std::array<float, 16>;
    struct LightDefineNames {
        std::string type;        // KT_LIGHT_<i>_TYPE
        std::string shadowType;  // KT_SHADOW_<i>_TYPE
    };

    void beginFrame();
    void extractCameraView(Camera* camera);
    void drawViews(Scene& scene);
    void collectLights(Scene& scene);
    void updateLightDefines();
    const LightDefineNames& lightDefineNames(size_t index);
    void uploadCameraUniforms(const View& view);
    void uploadLightUniforms();
    void uploadShadowCasterUniforms(const View& view);
    void uploadShadowReceiverUniforms();
    void drawStageItems(std::vector<StageItem>& items);
    void drawOpaqueStage(const View& view, std::vector<StageItem>& items);
    void drawShadowStage(const View& view, std::vector<StageItem>& items);
    void drawTransparentStage(const View& view, std::vector<StageItem>& items);

    Vector<Light> _lights;
    Vector<Light> _shadowLights;
    float _time[4] = {0, 0, 0, 0};
    ItemPool<FloatArray> _arrayPool;
    size_t _numLights = 0;
    std::vector<LightDefineNames> _lightDefineNames;
};

}  // namespace renderer
}  // namespace kite
