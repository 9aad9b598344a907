// The `gfx` module: the namespace object and the script class of 2D textures, whose
// objects own one reference to their native texture.
#include "bindings/gfx/manual/GfxTextureBinding.h"

#include "renderer/gfx/Texture2D.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ModuleCallbacks.h"

se::Class* gfxTexture2DClass = nullptr;

namespace {

bool js_kite_renderer_Texture2D_finalize(se::State& s) {
    return se::releaseFinalizedNative<kite::renderer::Texture2D>(s);
}
SE_BIND_FINALIZE_FUNC(js_kite_renderer_Texture2D_finalize)

// The `gfx` object of the global object; one that script made first is reused.
se::Value gfxNamespace(se::Object* global) {
    se::Value existing;
    if (global->getProperty("gfx", &existing) && existing.isObject()) return existing;
    se::RootedObject created(se::Object::createPlainObject());
    global->setProperty("gfx", se::Value(created.get()));
    return se::Value(created.get());
}

bool registerTexture2DClass(se::Object* gfx) {
    se::Class* cls = se::Class::create("Texture2D", gfx, nullptr, nullptr);
    if (cls == nullptr) return false;
    cls->defineFinalizeFunction(_SE(js_kite_renderer_Texture2D_finalize));
    if (!cls->install()) return false;
    se::ClassRegistry::registerClass<kite::renderer::Texture2D>(cls);
    gfxTexture2DClass = cls;
    // The class dies with the machine; nothing may create objects of it afterwards.
    se::ScriptEngine::getInstance()->addAfterCleanupHook([] { gfxTexture2DClass = nullptr; });
    return true;
}

}  // namespace

bool registerGfxModule(se::Object* global) {
    se::Value gfx = gfxNamespace(global);
    registerTexture2DClass(gfx.toObject());
    se::ScriptEngine::getInstance()->clearException();
    return true;
}
