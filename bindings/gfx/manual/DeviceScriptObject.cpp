#include "bindings/gfx/manual/DeviceScriptObject.h"

#include <vector>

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
    std::vector<se::Object*> devices;
    for (const auto& entry : se::NativePtrToSeObjectMap::instance()) {
        if (entry.second->getClass() != nullptr && entry.second->getClass() == KeptClass<renderer::DeviceGraphics>::cls) {
            devices.push_back(entry.second);
        }
    }
    for (se::Object* object : devices) unpairNative<renderer::DeviceGraphics>(object, Pairing::Retain, true);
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
