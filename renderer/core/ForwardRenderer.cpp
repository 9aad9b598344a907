/*
 * Turns a scene into a list of views and draws them in the order they were made. collectLights
 * adds the shadow views before any camera view, so shadow maps are filled before camera stages
 * sample them. The stage callbacks registered in init then upload uniforms for the view and draw
 * its items. Light lists, light defines and pooled float arrays are shared by all stages of a
 * frame, so beginFrame must run before anything takes a view or an array.
 */
#include "renderer/core/ForwardRenderer.h"

#include "foundation/math/Vec3.h"
#include "foundation/math/Vec4.h"
#include "renderer/core/Camera.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/Light.h"
#include "renderer/core/Model.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/core/Scene.h"
#include "renderer/core/View.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace kite {
namespace renderer {

namespace {

// The light uniforms pack four floats per light into a FloatArray of 16, so four lights fill it
// exactly. Raising this limit needs a larger FloatArray too.
constexpr size_t kMaxLights = 4;
constexpr size_t kMaxShadowLights = 2;
const std::vector<std::string> kShadowStages = {"shadowcast"};
const std::string kNumLights = "KT_NUM_LIGHTS";
const std::string kNumShadowLights = "KT_NUM_SHADOW_LIGHTS";

// A function-local static is built on first use, so a source can be installed during static
// initialization of another source file. All renderers share it.
ForwardRenderer::ViewSizeSource& viewSizeSource() {
    static ForwardRenderer::ViewSizeSource source;
    return source;
}

// Writes three floats only; the fourth of each light's slot is left for the caller to fill.
void copyVec3(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

void ForwardRenderer::setViewSizeSource(ViewSizeSource source) { viewSizeSource() = std::move(source); }

Vec2 ForwardRenderer::getViewSize() {
    const ViewSizeSource& source = viewSizeSource();
    return source ? source() : Vec2();
}

// Both counts start at 0 so that the defines exist before the first light is collected.
ForwardRenderer::ForwardRenderer() : _arrayPool([] { return new FloatArray(); }, 8) {
    _defines[kNumLights] = Value(0);
    _defines[kNumShadowLights] = Value(0);
}

ForwardRenderer::~ForwardRenderer() {
    _lights.clear();
    _shadowLights.clear();
    _defines.clear();
}

bool ForwardRenderer::init(DeviceGraphics* device, std::vector<ProgramLib::Template>& templates,
                           Texture2D* defaultTexture) {
    BaseRenderer::init(device, templates, defaultTexture);
    // The callbacks capture this, so they must not be called once the renderer is gone.
    addStageCallback("opaque", [this](const View& view, std::vector<StageItem>& items) {
        drawOpaqueStage(view, items);
    });
    addStageCallback("shadowcast", [this](const View& view, std::vector<StageItem>& items) {
        drawShadowStage(view, items);
    });
    addStageCallback("transparent", [this](const View& view, std::vector<StageItem>& items) {
        drawTransparentStage(view, items);
    });
    return true;
}

// Arrays and views from the last frame are handed out again after this, so no pointer to them may
// be kept across frames.
void ForwardRenderer::beginFrame() {
    _arrayPool.reset();
    resetPools();
}

void ForwardRenderer::render(Scene& scene, float deltaTime) {
    beginFrame();
    // The slots hold total time, last step and frame count; the fourth stays 0. After two frames
    // of 0.5 they are 1.0, 0.5, 2 and 0.
    _time[0] += deltaTime;
    _time[1] = deltaTime;
    _time[2] += 1;
    _device->setUniformfv(builtinUniforms().time, 4, _time, 1);
    collectLights(scene);
    scene.sortCameras();
    for (Camera* camera : scene.getCameras()) extractCameraView(camera);
    drawViews(scene);
}

void ForwardRenderer::renderCamera(Camera* camera, Scene& scene) {
    beginFrame();
    collectLights(scene);
    if (camera != nullptr) extractCameraView(camera);
    drawViews(scene);
}

void ForwardRenderer::extractCameraView(Camera* camera) {
    const Vec2 size = getViewSize();
    // The cast drops fractions: a width of 1280.7 becomes 1280.
    camera->extractView(*newView(), static_cast<int32_t>(size.x), static_cast<int32_t>(size.y));
}

// Models are removed only after the last view, because every view draws from the same scene.
void ForwardRenderer::drawViews(Scene& scene) {
    for (size_t i = 0; i < _views.getLength(); ++i) renderView(*_views.getData(i), scene);
    scene.removeModels();
}

// Shadow casters go to the front of both lists and plain lights to the back. For a plain light P
// followed by casters A and B, _lights becomes B, A, P and _shadowLights becomes B, A, so an index
// below 2 names the same light in both.
void ForwardRenderer::collectLights(Scene& scene) {
    _lights.clear();
    _shadowLights.clear();
    for (Light* light : scene.getLights()) {
        // update must precede extractView, which puts the frame buffer made here into the view.
        light->update(_device);
        if (light->getShadowType() == 0) {
            _lights.pushBack(light);
            continue;
        }
        if (_shadowLights.size() < kMaxShadowLights) _shadowLights.insert(0, light);
        light->extractView(*newView(), kShadowStages);
        _lights.insert(0, light);
    }
    if (scene.getLightCount() > 0) updateLightDefines();
    _numLights = scene.getLightCount();
}

// The key joins type and shadow type per light, then both list sizes. A light of type 0 with
// shadow type 1 and one of type 1 without shadow give "01", "10", "2" and "1", so "011021" is
// hashed.
void ForwardRenderer::updateLightDefines() {
    // The key and the define names are reused from frame to frame, so a frame whose lights
    // look like the last frame's allocates nothing here.
    std::string& key = _definesKey;
    key.clear();
    for (size_t i = 0; i < _lights.size(); ++i) {
        const Light* light = _lights.at(i);
        const LightDefineNames& names = lightDefineNames(i);
        _defines[names.type] = Value(light->getType());
        _defines[names.shadowType] = Value(light->getShadowType());
        key += std::to_string(light->getType());
        key += std::to_string(light->getShadowType());
    }
    // The same limit as in uploadLightUniforms, so the shader's light count matches the uploaded
    // data: six lights give 4.
    _defines[kNumLights] = Value(static_cast<int>(std::min(_lights.size(), kMaxLights)));
    _defines[kNumShadowLights] = Value(static_cast<int>(std::min(_shadowLights.size(), kMaxLights)));
    key += std::to_string(_lights.size());
    key += std::to_string(_shadowLights.size());
    _definesHash = hashName(key);
}

// Names are built once and kept. The reference points into a vector that a later call may grow, so
// use it before asking for another index.
const ForwardRenderer::LightDefineNames& ForwardRenderer::lightDefineNames(size_t index) {
    while (_lightDefineNames.size() <= index) {
        const std::string number = std::to_string(_lightDefineNames.size());
        _lightDefineNames.push_back({"KT_LIGHT_" + number + "_TYPE", "KT_SHADOW_" + number + "_TYPE"});
    }
    return _lightDefineNames[index];
}

void ForwardRenderer::uploadCameraUniforms(const View& view) {
    const BuiltinUniforms& names = builtinUniforms();
    _device->setUniformMat4(names.matView, view.matView);
    _device->setUniformMat4(names.matViewInv, view.matViewInv);
    _device->setUniformMat4(names.matProj, view.matProj);
    _device->setUniformMat4(names.matViewProj, view.matViewProj);
    Vec3 position;
    view.getPosition(position);
    _device->setUniformVec4(names.cameraPos, Vec4(position.x, position.y, position.z, 0));
}

// Each light takes four floats per array, so light 2 starts at float 8. The fourth float carries
// the half-angle cosine beside the direction, the exponent beside the colour and the range beside
// the position. The first two are 0 unless the light is a spot.
void ForwardRenderer::uploadLightUniforms() {
    if (_lights.empty()) return;
    const size_t count = std::min(_lights.size(), kMaxLights);
    // A later add may grow the pool, but that moves only its list of pointers; the arrays already
    // taken stay where they are.
    float* direction = _arrayPool.add()->data();
    float* color = _arrayPool.add()->data();
    float* position = _arrayPool.add()->data();
    for (size_t i = 0; i < count; ++i) {
        const Light* light = _lights.at(i);
        const bool spot = light->getType() == Light::SPOT;
        copyVec3(direction + 4 * i, light->getDirectionUniform());
        direction[4 * i + 3] = spot ? light->getSpotAngleUniform()[0] : 0.0f;
        copyVec3(color + 4 * i, light->getColorUniform());
        color[4 * i + 3] = spot ? light->getSpotExp() : 0.0f;
        copyVec3(position + 4 * i, light->getPositionUniform());
        position[4 * i + 3] = light->getRange();
    }
    const BuiltinUniforms& names = builtinUniforms();
    const auto lights = static_cast<int32_t>(count);
    _device->setUniformfv(names.lightDirection, 4 * count, direction, lights);
    _device->setUniformfv(names.lightColor, 4 * count, color, lights);
    _device->setUniformfv(names.lightPositionAndRange, 4 * count, position, lights);
}

// Needs a view with a light, which drawShadowStage checks. The third info value is the depth scale
// here, while the receiver's info carries the resolution in that place.
void ForwardRenderer::uploadShadowCasterUniforms(const View& view) {
    const Light* light = view.shadowLight;
    const BuiltinUniforms& names = builtinUniforms();
    static float info[4];
    info[0] = light->getShadowMinDepth();
    info[1] = light->getShadowMaxDepth();
    info[2] = light->getShadowDepthScale();
    info[3] = light->getShadowDarkness();
    _device->setUniformMat4(names.shadowMapLightViewProjMatrix, view.matViewProj);
    _device->setUniformfv(names.shadowMapInfo, 4, info, 1);
    _device->setUniform(names.shadowMapBias, light->getShadowBias());
}

// Matrix j, info j and the shadow map bound in drawStageItems all follow the order of
// _shadowLights. The limit of two shadow lights keeps both arrays within bounds.
void ForwardRenderer::uploadShadowReceiverUniforms() {
    static float matrices[4 * 16];
    float* info = _arrayPool.add()->data();
    const size_t count = _shadowLights.size();
    for (size_t j = 0; j < count; ++j) {
        const Light* light = _shadowLights.at(j);
        memcpy(matrices + 16 * j, light->getViewProjMatrix().m, sizeof(float) * 16);
        info[4 * j] = light->getShadowMinDepth();
        info[4 * j + 1] = light->getShadowMaxDepth();
        info[4 * j + 2] = static_cast<float>(light->getShadowResolution());
        info[4 * j + 3] = light->getShadowDarkness();
    }
    const BuiltinUniforms& names = builtinUniforms();
    _device->setUniformfv(names.shadowLightViewProjMatrix, 16 * count, matrices, static_cast<int32_t>(count));
    _device->setUniformfv(names.shadowInfo, 4 * count, info, static_cast<int32_t>(count));
}

void ForwardRenderer::drawStageItems(std::vector<StageItem>& items) {
    const BuiltinUniforms& names = builtinUniforms();
    for (const StageItem& item : items) {
        for (size_t i = 0; i < _shadowLights.size(); ++i) {
            Texture2D* shadowMap = _shadowLights.at(i)->getShadowMap();
            // A light may have no map, for example after a resolution that was out of range, so
            // null is skipped.
            if (shadowMap != nullptr) _device->setTexture(names.shadowMaps[i], shadowMap, nextTextureUnit());
        }
        draw(item);
    }
}

void ForwardRenderer::drawOpaqueStage(const View& view, std::vector<StageItem>& items) {
    uploadCameraUniforms(view);
    uploadLightUniforms();
    uploadShadowReceiverUniforms();
    drawStageItems(items);
}

void ForwardRenderer::drawShadowStage(const View& view, std::vector<StageItem>& items) {
    // Only a light's view knows what casts into a shadow map; a camera listing the stage
    // has no light to take the caster uniforms from.
    if (view.shadowLight == nullptr) return;
    uploadShadowCasterUniforms(view);
    for (const StageItem& item : items) {
        // Asked without an index, so the first pass that knows the define decides for the whole
        // item.
        const Value* casting = item.effect->getDefine("KT_CASTING_SHADOW");
        if (casting != nullptr && casting->toBool()) draw(item);
    }
}

void ForwardRenderer::drawTransparentStage(const View& view, std::vector<StageItem>& items) {
    uploadCameraUniforms(view);
    Vec3 forward;
    view.getForward(forward);
    uploadLightUniforms();
    uploadShadowReceiverUniforms();
    uint32_t order = 0;
    for (StageItem& item : items) {
        Vec3 position;
        if (item.model->getNode() != nullptr) item.model->getNode()->getWorldPosition(position);
        // The cast cuts toward zero, so dot products of 12.7 and 12.2 both give -12 and count as
        // the same depth. Larger keys are drawn first: an item with key -5 comes before one with
        // -12.
        item.sortKey = static_cast<int32_t>(-Vec3::dot(position, forward));
        item.order = order++;
    }
    // Items at the same depth (every sprite of a flat 2D scene) keep the order they were
    // batched in. The tie-break on that order makes the sort stable without the scratch
    // buffer a stable sort allocates every frame.
    std::sort(items.begin(), items.end(), [](const StageItem& a, const StageItem& b) {
        // The number of passes outranks depth: an item with two passes is drawn before any item
        // with one.
        if (a.passes.size() != b.passes.size()) return a.passes.size() > b.passes.size();
        if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
        return a.order < b.order;
    });
    drawStageItems(items);
}

}  // namespace renderer
}  // namespace kite
