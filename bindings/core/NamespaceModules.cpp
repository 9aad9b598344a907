// Register callbacks of the binding modules whose classes are not bound yet. Each makes
// sure its namespace object exists on the global object (reusing one that script made),
// so scripts can test for features, and succeeds. A module's own bindings replace its
// line here when they land.
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ModuleCallbacks.h"

namespace {

// The namespace object `name` on the global object, created when missing.
bool ensureNamespace(se::Object* global, const char* name) {
    se::Value existing;
    if (global->getProperty(name, &existing) && existing.isObject()) return true;
    se::RootedObject created(se::Object::createPlainObject());
    return global->setProperty(name, se::Value(created.get()));
}

}  // namespace

#define KITE_NAMESPACE_MODULE(callback, namespaceName) \
    bool callback(se::Object* global) {                                                 \
        ensureNamespace(global, namespaceName);       \
        return true;                                  \
    }

// Modules that only add classes to the global object have no namespace of their own.
#define KITE_GLOBAL_MODULE(callback) \
    bool callback(se::Object*) { return true; }

KITE_GLOBAL_MODULE(registerSocketIOModule)
