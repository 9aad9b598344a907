/*
 * Finds a named object on the global object or puts a new plain one there, replacing a value that
 * is not an object.
 */
#include "bindings/core/ClassBinding.h"

#include "scripting/jswrapper/RootedObject.h"

namespace kite {
namespace bindings {

se::Object* namespaceObject(se::Object* global, const char* name, se::Value* holder) {
    if (global->getProperty(name, holder) && holder->isObject()) return holder->toObject();
    se::RootedObject created(se::Object::createPlainObject());
    if (created.get() == nullptr) return nullptr;
    // The property and holder keep the object referenced after the local root ends.
    global->setProperty(name, se::Value(created.get()));
    holder->setObject(created.get());
    return created.get();
}

}  // namespace bindings
}  // namespace kite
