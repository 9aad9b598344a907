#include "bindings/gfx/manual/DeviceScriptObject.h"

#include "bindings/core/KeptClass.h"
#include "bindings/core/NativeObjects.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {

namespace {

// Every script object paired with a device (one per machine in practice).
void unpairDeviceObjects() {
    unpairObjectsOfClass<renderer::DeviceGraphics>(Pairing::Retain, true, [](void*) { return true; });
}

}  // namespace

void destroyDeviceFromScript() {
    unpairDeviceObjects();
    renderer::DeviceGraphics::destroy();
}

void answerNoCapacity(renderer::DeviceGraphics*) {}

void releaseDeviceObjectAtCleanup() {
    se::ScriptEngine::getInstance()->addBeforeCleanupHook(unpairDeviceObjects);
}

}  // namespace bindings
}  // namespace kite
