#pragma once

// The hand-written methods of the `renderer` classes, each group defined on the
// prototype the generated registration kept for its class (a null prototype is skipped).

namespace se {
class Object;
}

namespace kite {
namespace bindings {

// EffectNative: "self".
void defineEffectSelf(se::Object* effectProto);
// EffectNative: "init".
void defineEffectInit(se::Object* effectProto);
// EffectBase: "setProperty".
void defineEffectBaseSetProperty(se::Object* effectBaseProto);
// Light: "extractView", "setNode".
void defineLightMethods(se::Object* lightProto);
// View: "getForward", "getPosition".
void defineViewMethods(se::Object* viewProto);
// Camera: "setNode", "getNode", "screenToWorld", "worldToScreen".
void defineCameraMethods(se::Object* cameraProto);

}  // namespace bindings
}  // namespace kite
