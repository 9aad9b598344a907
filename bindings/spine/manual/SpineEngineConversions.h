#pragma once

// Conversions of the engine-side Spine classes (renderers, cache animations, managers):
// the objects script receives from their static functions are held by their script
// object, not rooted like the runtime's objects.

#include "bindings/core/NativeObjects.h"
#include "bindings/core/ScriptConversions.h"
#include "foundation/math/Color4B.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// The script object of an engine object handed to script: the paired one, else a new one
// of the class of its own type, rooted only while the value holds it and retaining a
// reference-counted native once (which the class's finalizer gives back).
struct AsHeldObject {
    template <typename T>
    static bool to(T* native, se::Value* out) {
        return nativeToScriptObject(native, out, Pairing::Retain);
    }
};

// A colour {r, g, b, a}, each channel kept to its low byte.
struct AsColor4B {
    static bool from(const se::Value& v, kite::Color4B* out) { return seval_to_Color4B(v, out); }
};

// A native object no script class stands for (a skeleton cache): null, and the call
// fails as a failed conversion.
struct AsUnboundNative {
    template <typename T>
    static bool to(T*, se::Value* out) {
        out->setNull();
        return false;
    }
};

}  // namespace bindings
}  // namespace kite
