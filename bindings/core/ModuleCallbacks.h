/*
 * Declares the register callbacks of the binding modules, so that the table in
 * ModuleRegistration.cpp can list them without including a header for each module. The shared
 * signature is what lets them all sit in one array.
 */
#pragma once

namespace se {
// A forward declaration is enough, because the callbacks only take a pointer.
class Object;
}

// The register callback of every script binding module, in registration order. Each
// takes the global object and returns true; the engine calls them when it starts.
bool jsb_register_global_variables(se::Object* global);
bool JSB_register_opengl(se::Object* global);
bool registerEngineModule(se::Object* global);
bool registerEngineManualBindings(se::Object* global);
bool register_platform_bindings(se::Object* global);
bool registerNetworkModule(se::Object* global);
bool registerNetworkManualModule(se::Object* global);
bool registerXMLHttpRequestModule(se::Object* global);
bool registerExtensionModule(se::Object* global);
bool registerGfxModule(se::Object* global);
bool registerGfxManualBindings(se::Object* global);
bool registerRendererModule(se::Object* global);
bool registerRendererManualBindings(se::Object* global);
// JavaScriptObjCBridge.h declares this function too, so the two signatures must stay the same.
bool register_javascript_objc_bridge(se::Object* global);
bool registerAudioEngineModule(se::Object* global);
bool registerWebSocketModule(se::Object* global);
bool registerSocketIOModule(se::Object* global);
bool registerMiddlewareModule(se::Object* global);
bool registerSpineModule(se::Object* global);
bool register_all_spine_manual(se::Object* global);
bool registerDragonBonesModule(se::Object* global);
bool register_all_dragonbones_manual(se::Object* global);
bool registerParticleModule(se::Object* global);
bool registerUnzipExtendModule(se::Object* global);
bool registerVideoModule(se::Object* global);
// A declaration here registers nothing by itself: a new module also needs an entry in `kModules`,
// at the same place in the order.
bool registerWebViewModule(se::Object* global);
