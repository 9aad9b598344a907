/*
 * Tears down the single middleware manager at script's request, cutting its script objects loose
 * before the native object is destroyed.
 */
#include "bindings/middleware/manual/ManagerInstance.h"

#include "bindings/core/NativeObjects.h"
#include "middleware/MiddlewareManager.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"

namespace kite {
namespace bindings {

void destroyManagerFromScript() {
    // The filter passes natives missing from the constructor-created map, so a manager made by
    // script's own `new` keeps its pairing.
    unpairObjectsOfClass<middleware::MiddlewareManager>(Pairing::Retain, false, [](void* native) {
        return se::CtorCreatedNativePtrMap::find(native) == se::CtorCreatedNativePtrMap::end();
    });
    middleware::MiddlewareManager::destroyInstance();
}

}  // namespace bindings
}  // namespace kite
