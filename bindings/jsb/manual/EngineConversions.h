#pragma once

#include <type_traits>

#include "bindings/core/KeptClass.h"
#include "foundation/Ref.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// A new native object that the caller owns, handed to script: a new object of the class
// kept for T that owns it as if script had constructed it, so its finalizer deletes it.
struct AsScriptOwnedObject {
    template <typename T>
    static bool to(T* native, se::Value* out) {
        static_assert(!std::is_base_of<Ref, T>::value, "reference-counted results are retained, not owned");
        if (native == nullptr) {
            out->setNull();
            return true;
        }
        se::Object* object = se::Object::createObjectWithClass(KeptClass<T>::cls);
        if (object == nullptr) {
            delete native;
            return false;
        }
        object->setPrivateData(native);
        se::CtorCreatedNativePtrMap::emplace(native);
        out->setObject(object, true);
        return true;
    }
};

}  // namespace bindings
}  // namespace kite
