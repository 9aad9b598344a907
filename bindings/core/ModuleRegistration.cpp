/*
 * Hands the engine everything it has to run at start and at cleanup. Apart from the typed array
 * hooks, which are installed at once, the work here is only queued: the engine calls the hooks and
 * module callbacks later.
 */
#include "bindings/core/ModuleRegistration.h"

#include "foundation/AutoreleasePool.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptTypedArrays.h"

namespace {

void clearCurrentAutoreleasePool() { kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }

// The order counts: the first entry sets `jsbObject`, through which later modules find `jsb`.
const se::ScriptEngine::RegisterCallback kModules[] = {
    jsb_register_global_variables,
    JSB_register_opengl,
    registerEngineModule,
    registerEngineManualBindings,
    register_platform_bindings,
    registerNetworkModule,
    registerNetworkManualModule,
    registerXMLHttpRequestModule,
    registerExtensionModule,
    registerGfxModule,
    registerGfxManualBindings,
    registerRendererModule,
    registerRendererManualBindings,
    register_javascript_objc_bridge,
    registerAudioEngineModule,
    registerWebSocketModule,
    registerSocketIOModule,
    registerMiddlewareModule,
    registerSpineModule,
    register_all_spine_manual,
    registerDragonBonesModule,
    register_all_dragonbones_manual,
    registerParticleModule,
    registerUnzipExtendModule,
    registerVideoModule,
    registerWebViewModule,
};

}  // namespace

bool jsb_register_all_modules() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    installScriptTypedArrayHooks();
    // The registry has to exist before the module callbacks run, since they create script classes.
    engine->addBeforeInitHook([]() { se::ClassRegistry::createClassRegistry(); });
    engine->addBeforeCleanupHook([engine]() {
        // Two rounds are needed: emptying the pool can free natives that kept other script objects
        // alive, and the second collection picks those up.
        engine->garbageCollect();
        clearCurrentAutoreleasePool();
        engine->garbageCollect();
        clearCurrentAutoreleasePool();
    });
    for (se::ScriptEngine::RegisterCallback module : kModules) engine->addRegisterCallback(module);
    engine->addAfterCleanupHook([]() {
        // The pool is emptied before the registry goes, so objects released here can still find
        // it.
        clearCurrentAutoreleasePool();
        se::ClassRegistry::destroyClassRegistry();
    });
    return true;
}
