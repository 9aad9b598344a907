// The `renderer` namespace: one table per script class, registered in the namespace's
// fixed order (parents before their subclasses). Rows name the script name, the native
// operation where it differs, and conversions other than the standard ones; operations
// that are not one member call are the small functions above the tables.
#include "bindings/renderer/auto/jsb_renderer_auto.h"

#include <cstdio>

#include "bindings/core/ClassBinding.h"
#include "bindings/renderer/auto/SceneGraphTables.h"
#include "bindings/renderer/manual/RendererModule.h"
#include "bindings/renderer/manual/RendererRowConversions.h"
#include "foundation/math/Mat4.h"
#include "renderer/core/BaseRenderer.h"
#include "renderer/core/Camera.h"
#include "renderer/core/Effect.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Light.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/core/Pass.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/core/Scene.h"
#include "renderer/core/View.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/Texture2D.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

namespace kb = kite::bindings;
using kb::RendererModule;
using namespace kite::renderer;

// ---- operations that are not one member call ----

bool argumentAt(const se::State& s, size_t index, se::Value* out) {
    // An argument that script left out reads as undefined instead of running past the array: for
    // `new ProgramLib(device)` index 1 is not below size 1, so the templates become undefined and
    // their conversion decides what happens. The result is true either way, so callers need not
    // test it.
    if (index < s.args().size()) {
        *out = s.args()[index];
    } else {
        out->setUndefined();
    }
    return true;
}

// new ProgramLib(device, templates): both converted, no count test.
bool constructProgramLib(se::State& s, const kb::WrapperSite& site) {
    se::Value device, templates;
    argumentAt(s, 0, &device);
    argumentAt(s, 1, &templates);
    DeviceGraphics* nativeDevice = nullptr;
    std::vector<ProgramLib::Template> nativeTemplates;
    bool ok = kb::nativeFromScript(device, &nativeDevice);
    // `&=` runs this conversion even when the device has already failed, where `&&` would skip it;
    // one failure is enough to refuse the construction.
    ok &= seval_to_std_vector_ProgramLib_Template(templates, &nativeTemplates);
    if (!ok) {
        // Refused before anything is allocated, so there is nothing to free on this path.
        site.reportBadArguments();
        return false;
    }
    auto* library = new (std::nothrow) ProgramLib(nativeDevice, nativeTemplates);
    // Pairs the new library with the script object under construction. The null test matters
    // because `new (std::nothrow)` gives null when memory runs out, and null must not be adopted.
    if (library != nullptr) se::adoptConstructedNative(s, library);
    return true;
}

// new EffectVariant() or new EffectVariant(effect).
bool constructEffectVariant(se::State& s, const kb::WrapperSite& site) {
    const se::ValueArray& args = s.args();
    Effect* effect = nullptr;
    // The order of the tests keeps `args[0]` from being read unless exactly one argument is there.
    // No argument passes with a null effect, one argument must convert to an `Effect`, and two are
    // refused with the count 2 in the report. A single argument of the wrong kind takes the same
    // path and reports the count 1.
    if (args.size() > 1 || (args.size() == 1 && !kb::nativeFromScript(args[0], &effect))) {
        site.reportWrongOverloadCount(args.size());
        return false;
    }
    // The count is 0 or 1 by now, and it alone picks the constructor; `effect` is used only in the
    // one-argument form.
    auto* variant = args.empty() ? new (std::nothrow) EffectVariant() : new (std::nothrow) EffectVariant(effect);
    if (variant != nullptr) se::adoptConstructedNative(s, variant);
    return true;
}

// Null copies nothing; copying an effect into itself leaves it as it is.
void copyEffect(Effect* self, Effect* other) {
    if (other != nullptr) self->copy(*other);
}

// Follows the null rule of `copyEffect`. The native `copy` is given a reference, so the pointer
// has to be tested before it is dereferenced.
void copyEffectVariant(EffectVariant* self, EffectVariant* other) {
    if (other != nullptr) self->copy(*other);
}

// The library belongs to the renderer, and its script object binds it without a
// reference: the object holds the renderer's script object, so the renderer (and with it
// the library) lives while script can still reach the library.
ProgramLib* programLibOf(BaseRenderer* self) {
    // Each early return below still hands out the library; what is left out is only the tie to the
    // renderer. The row converts the returned pointer itself, so the script object fetched here
    // serves just to carry the property, and the tie relies on both conversions giving the same
    // object.
    ProgramLib* library = self->getProgramLib();
    se::Value libraryObject;
    if (library == nullptr || !kb::nativeToScriptObject(library, &libraryObject) || !libraryObject.isObject()) {
        return library;
    }
    se::Object* rendererObject = se::Object::getObjectWithPtr(self);
    if (rendererObject == nullptr) return library;
    libraryObject.toObject()->setProperty("_renderer", se::Value(rendererObject));
    // Balances the reference that `getObjectWithPtr` handed out. It comes after `setProperty`, so
    // the renderer's object is already held by the property when this count is dropped.
    rendererObject->decRef();
    return library;
}

// The two unnamed parameters keep the script's five-argument call convertible; their values are
// dropped, and three arguments reach `init`.
bool forwardInit(ForwardRenderer* self, DeviceGraphics* device, std::vector<ProgramLib::Template>& templates,
                 Texture2D* defaultTexture, int32_t, int32_t) {
    // The width and height are the application's view size, which the renderer reads itself.
    return self->init(device, templates, defaultTexture);
}

// Dereferences the scene without a test, so its row has to keep `AsRequired` on the first
// argument, which refuses null before this runs.
void renderScene(ForwardRenderer* self, Scene* scene, float deltaTime) { self->render(*scene, deltaTime); }

// The scene comes second here, and its row marks the second argument as required for the same
// reason. The camera is passed on as a pointer and gets the standard conversion only.
void renderSceneCamera(ForwardRenderer* self, Camera* camera, Scene* scene) { self->renderCamera(camera, *scene); }

// An index at or past the count names no element: null, and the caller hears why.
template <typename T>
T* elementAt(T* element, const char* list, uint32_t index, size_t count) {
    // The test is on the pointer the getter returned; index and count serve the message alone.
    // With two cameras, index 2 gives a null pointer, prints "Scene: camera index 2 is out of
    // range (count 2)" and returns null to script.
    if (element == nullptr) {
        fprintf(stderr, "Scene: %s index %u is out of range (count %zu)\n", list, index, count);
        fflush(stderr);
    }
    return element;
}

// Relies on `getCamera` returning null for an index past the end, since no range test is made
// before the call.
Camera* sceneCamera(Scene* self, uint32_t index) {
    return elementAt(self->getCamera(index), "camera", index, self->getCameraCount());
}

Light* sceneLight(Scene* self, uint32_t index) {
    return elementAt(self->getLight(index), "light", index, self->getLightCount());
}

// Script gets the first element of the uniform as a plain number, not the array.
float spotAngleUniform(Light* self) { return self->getSpotAngleUniform()[0]; }

// The light's node's world matrix; the identity without a node.
kite::Mat4 nodeWorldMatrix(Light* self) {
    // Returned by value, so script receives a copy and can change neither the node's matrix nor
    // the shared `IDENTITY` through it. The node is looked up on each call, so a light that gets a
    // node later reports that node's matrix from then on.
    return self->getNode() != nullptr ? self->getNode()->getWorldMatrix() : kite::Mat4::IDENTITY;
}

// ---- materials ----

constexpr auto kProgramLib = kb::bindClass<RendererModule, ProgramLib>(
    "ProgramLib", kb::constructedBy<&constructProgramLib>, kb::finalizer)
    .rows(kb::method("define", &ProgramLib::define));

// Script cannot construct this class; its rows serve `Effect` and `EffectVariant`, which name it
// as parent. The number in `defaults<N>` is how many arguments script must give, and the values
// fill the positions after them: `getProperty(name)` runs with -1 as its second argument, and
// `setDepth()` runs as `setDepth(false, false, 513, -1)`. `args` may be shorter than the parameter
// list: `setBlend` names seven conversions for nine parameters, and the last two use the standard
// one. Adding a native parameter means extending the defaults in the same position.
constexpr auto kEffectBase = kb::bindClass<RendererModule, EffectBase>("EffectBase", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("getProperty", &EffectBase::getProperty).defaults<1>(-1).result<kb::AsPropertyDescription>(),
          kb::method("setStencilTest", &EffectBase::setStencilTest).args<kb::AsBoolean>().defaults<1>(-1),
          kb::method("getDefine", &EffectBase::getDefine).defaults<1>(-1).result<kb::AsDefineValue>(),
          kb::method("setCullMode", &EffectBase::setCullMode).args<kb::AsEnum16>().defaults<1>(-1),
          kb::method("setBlend", &EffectBase::setBlend)
              .args<kb::Std, kb::AsEnum16, kb::AsEnum16, kb::AsEnum16, kb::AsEnum16, kb::AsEnum16, kb::AsEnum16>()
              .defaults<0>(false, 32774, 1, 0, 32774, 1, 0, 0xFFFFFFFFu, -1),
          kb::method("setStencil", &EffectBase::setStencil)
              .args<kb::AsEnum16, kb::AsUint32, kb::AsUint8, kb::AsEnum16, kb::AsEnum16, kb::AsEnum16, kb::AsUint8>()
              .defaults<0>(519, 0, 255, 7680, 7680, 7680, 255, -1),
          kb::overloads("getPasses", "getPasses")
              .of(kb::form(kb::pick<kite::Vector<Pass>&()>(&EffectBase::getPasses))),
          kb::method("setDepth", &EffectBase::setDepth)
              .args<kb::Std, kb::Std, kb::AsEnum16>()
              .defaults<0>(false, false, 513, -1),
          kb::method("define", &EffectBase::define).defaults<2>(-1));

// The script name is "EffectNative", unlike the native class name, so script code must look the
// class up under that name. `copy` goes through `copyEffect`, which turns the script's pointer
// into the reference the native method takes.
constexpr auto kEffect = kb::bindClass<RendererModule, Effect, EffectBase>("EffectNative", kb::constructor<>,
                                                                          kb::finalizer)
    .rows(kb::method("clear", &Effect::clear),
          kb::method("switchTechnique", &Effect::switchTechnique),
          kb::method("copy", &copyEffect));

// `new` accepts either nothing or one effect, as `constructEffectVariant` decides; with no
// argument, `setEffect` can supply the effect later. The property and state rows come from
// `EffectBase`.
constexpr auto kEffectVariant = kb::bindClass<RendererModule, EffectVariant, EffectBase>(
    "EffectVariant", kb::constructedBy<&constructEffectVariant>, kb::finalizer)
    .rows(kb::method("setEffect", &EffectVariant::setEffect),
          kb::method("updateHash", &EffectVariant::updateHash),
          kb::method("copy", &copyEffectVariant),
          kb::method("getEffect", &EffectVariant::getEffect));

// ---- renderers, views, cameras and scenes ----

constexpr auto kBase = kb::bindClass<RendererModule, BaseRenderer>("Base", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getProgramLib", "getProgramLib", &programLibOf),
          kb::overloads("init", "init")
              .of(kb::form(kb::pick<bool(DeviceGraphics*, std::vector<ProgramLib::Template>&, Texture2D*)>(
                               &BaseRenderer::init))
                      .args<kb::AsRequired>(),
                  kb::form(kb::pick<bool(DeviceGraphics*, std::vector<ProgramLib::Template>&)>(&BaseRenderer::init))
                      .args<kb::AsRequired>()));

// The `init` row here takes the place of the two overloads on "Base", while `getProgramLib` is
// still inherited. `AsRequired` guards a position: the device for `init`, the scene for `render`,
// and the second argument, again the scene, for `renderCamera`. `render(scene)` without a time
// runs with 0.0.
constexpr auto kForwardRenderer = kb::bindClass<RendererModule, ForwardRenderer, BaseRenderer>(
    "ForwardRenderer", kb::constructor<>, kb::finalizer)
    .rows(kb::method("init", &forwardInit).args<kb::AsRequired>(),
          kb::method("render", &renderScene).args<kb::AsRequired>().defaults<1>(0.0f),
          kb::method("renderCamera", &renderSceneCamera).args<kb::Std, kb::AsRequired>());

// Has no rows, so script can construct a view and hand it to `addView` or `removeView` of a scene,
// but finds no bound method on it.
constexpr auto kView = kb::bindClass<RendererModule, View>("View", kb::constructor<>, kb::finalizer).rows();

// The type crosses as a 32-bit integer in both directions, so getter and setter have to keep
// matching conversions. Colour, rectangle and world matrix have setters but no getters here:
// script cannot read them back through this table.
constexpr auto kCamera = kb::bindClass<RendererModule, Camera>("Camera", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getType", &Camera::getType).result<kb::AsInt32>(),
          kb::method("setType", &Camera::setType).args<kb::AsInt32>(),
          kb::method("setColor", &Camera::setColor),
          kb::method("getDepth", &Camera::getDepth),
          kb::method("setDepth", &Camera::setDepth),
          kb::method("getStencil", &Camera::getStencil),
          kb::method("setStencil", &Camera::setStencil),
          kb::method("getCullingMask", &Camera::getCullingMask),
          kb::method("setCullingMask", &Camera::setCullingMask),
          kb::method("getClearFlags", &Camera::getClearFlags),
          kb::method("setClearFlags", &Camera::setClearFlags),
          kb::method("getStages", &Camera::getStages),
          kb::method("setStages", &Camera::setStages),
          kb::method("getFrameBuffer", &Camera::getFrameBuffer),
          kb::method("setFrameBuffer", &Camera::setFrameBuffer),
          kb::method("getNear", &Camera::getNear),
          kb::method("setNear", &Camera::setNear),
          kb::method("getFar", &Camera::getFar),
          kb::method("setFar", &Camera::setFar),
          kb::method("getFov", &Camera::getFov),
          kb::method("setFov", &Camera::setFov),
          kb::method("setRect", &Camera::setRect),
          kb::method("getOrthoHeight", &Camera::getOrthoHeight),
          kb::method("setOrthoHeight", &Camera::setOrthoHeight),
          kb::method("getPriority", &Camera::getPriority),
          kb::method("setPriority", &Camera::setPriority),
          kb::method("setWorldMatrix", &Camera::setWorldMatrix));

// The scene draws every camera, light and view it holds: null is refused on the way in.
constexpr auto kScene = kb::bindClass<RendererModule, Scene>("Scene", kb::constructor<>, kb::finalizer)
    .rows(kb::method("addCamera", &Scene::addCamera).args<kb::AsRequired>(),
          kb::method("removeCamera", &Scene::removeCamera),
          kb::method("getCameraCount", &Scene::getCameraCount).result<kb::AsUint32>(),
          kb::method("getCamera", "getCamera", &sceneCamera).args<kb::AsUint32>(),
          kb::method("getCameras", &Scene::getCameras),
          kb::method("sortCameras", &Scene::sortCameras),
          kb::method("setDebugCamera", &Scene::setDebugCamera),
          kb::method("addLight", &Scene::addLight).args<kb::AsRequired>(),
          kb::method("removeLight", &Scene::removeLight),
          kb::method("getLightCount", &Scene::getLightCount).result<kb::AsUint32>(),
          kb::method("getLight", "getLight", &sceneLight).args<kb::AsUint32>(),
          kb::method("getLights", &Scene::getLights),
          kb::method("addView", &Scene::addView).args<kb::AsRequired>(),
          kb::method("removeView", &Scene::removeView),
          kb::method("reset", &Scene::reset));

// ---- lights ----

constexpr auto kLight = kb::bindClass<RendererModule, Light>("Light", kb::constructor<>, kb::finalizer)
    .rows(kb::method("getType", &Light::getType),
          kb::method("setType", &Light::setType),
          kb::method("getColor", &Light::getColor).result<kb::AsColor3F>(),
          kb::method("setColor", &Light::setColor),
          kb::method("getIntensity", &Light::getIntensity),
          kb::method("setIntensity", &Light::setIntensity),
          kb::method("getRange", &Light::getRange),
          kb::method("setRange", &Light::setRange),
          kb::method("getSpotAngle", &Light::getSpotAngle),
          kb::method("setSpotAngle", &Light::setSpotAngle),
          kb::method("getSpotExp", &Light::getSpotExp),
          kb::method("setSpotExp", &Light::setSpotExp),
          kb::method("getShadowType", &Light::getShadowType),
          kb::method("setShadowType", &Light::setShadowType),
          kb::method("getShadowResolution", &Light::getShadowResolution).result<kb::AsUint32>(),
          kb::method("setShadowResolution", &Light::setShadowResolution).args<kb::AsUint32>(),
          kb::method("getShadowBias", &Light::getShadowBias),
          kb::method("setShadowBias", &Light::setShadowBias),
          kb::method("getShadowDarkness", &Light::getShadowDarkness),
          kb::method("setShadowDarkness", &Light::setShadowDarkness),
          kb::method("getShadowMinDepth", &Light::getShadowMinDepth),
          kb::method("setShadowMinDepth", &Light::setShadowMinDepth),
          kb::method("getShadowMaxDepth", &Light::getShadowMaxDepth),
          kb::method("setShadowMaxDepth", &Light::setShadowMaxDepth),
          kb::method("getShadowDepthScale", &Light::getShadowDepthScale),
          kb::method("setShadowDepthScale", &Light::setShadowDepthScale),
          kb::method("getFrustumEdgeFalloff", &Light::getFrustumEdgeFalloff).result<kb::AsUint32>(),
          kb::method("setFrustumEdgeFalloff", &Light::setFrustumEdgeFalloff).args<kb::AsUint32>(),
          kb::method("setShadowFrustumSize", &Light::setShadowFrustumSize),
          kb::method("getPositionUniform", &Light::getPositionUniform),
          kb::method("getDirectionUniform", &Light::getDirectionUniform),
          kb::method("getColorUniform", &Light::getColorUniform),
          kb::method("getSpotAngleUniform", "getSpotAngleUniform", &spotAngleUniform),
          kb::method("getViewProjMatrix", &Light::getViewProjMatrix),
          kb::method("getViewPorjMatrix", &Light::getViewPorjMatrix),
          kb::method("getWorldMatrix", "getWorldMatrix", &nodeWorldMatrix),
          kb::method("getShadowMap", &Light::getShadowMap),
          kb::method("setWorldMatrix", &Light::setWorldMatrix),
          kb::method("update", &Light::update));

}  // namespace

// The using directive stays inside the function, which lets the list below name the scene graph's
// tables beside the local ones without opening that namespace to the rest of the file.
bool registerRendererModule(se::Object* global) {
    using namespace kb::scenegraph;
    // A new table has to be added after its parent's. The longest chain shows the rule:
    // `kAssemblerBase`, `kAssembler`, `kAssemblerSprite`, `kSimpleSprite2D`, `kMaskAssembler`
    // appear in that order, with unrelated tables in between. Likewise `kEffectBase` comes before
    // `kEffect` and `kEffectVariant`, `kMemPool` before `kNodeMemPool`, and `kBase` before
    // `kForwardRenderer`. The tables are template arguments, so they must stay `constexpr`, and a
    // table that is defined but not listed here is not registered by this call.
    return kb::registerModule<RendererModule, kProgramLib, kEffectBase, kCamera, kAssemblerBase, kAssembler,
                              kAssemblerSprite, kSimpleSprite3D, kMemPool, kNodeProxy, kSimpleSprite2D,
                              kSlicedSprite3D, kEffect, kCustomAssembler, kMeshAssembler, kMaskAssembler, kLight,
                              kNodeMemPool, kTiledMapAssembler, kParticle3DAssembler, kBase, kForwardRenderer, kView,
                              kRenderFlow, kSlicedSprite2D, kEffectVariant, kScene, kRenderDataList>(global);
}
