#pragma once

#include <type_traits>

#include "foundation/Ref.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/State.h"

namespace se {

// The ownership rules every binding follows, so constructors and finalizers of bound
// classes are one line each:
//
//   static bool js_kite_Foo_constructor(se::State& s) { se::adoptConstructedNative(s, new kite::Foo()); return true; }
//   static bool js_kite_Foo_finalize(se::State& s) { return se::releaseFinalizedNative<kite::Foo>(s); }

// Binds an object that script created with `new` to the new script object. Objects that
// are not reference counted are recorded so that only their finalizer deletes them.
template <typename T>
void adoptConstructedNative(State& s, T* nativeObj) {
    s.thisObject()->setPrivateData(nativeObj);
    if (!std::is_base_of<kite::Ref, T>::value) CtorCreatedNativePtrMap::emplace(nativeObj);
}

// Releases the native object of a collected script object by the class's kind:
// reference-counted objects lose the script's reference; others are deleted only when
// script constructed them.
template <typename T>
bool releaseFinalizedNative(State& s) {
    void* nativeObj = s.nativeThisObject();
    if constexpr (std::is_base_of<kite::Ref, T>::value) {
        static_cast<T*>(nativeObj)->release();
    } else {
        auto it = CtorCreatedNativePtrMap::find(nativeObj);
        if (it != CtorCreatedNativePtrMap::end()) {
            CtorCreatedNativePtrMap::erase(it);
            delete static_cast<T*>(nativeObj);
        }
    }
    return true;
}

}  // namespace se
