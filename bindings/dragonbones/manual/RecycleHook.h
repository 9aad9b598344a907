#pragma once

#include "dragonbones/runtime/core/BaseObject.h"

namespace kite {
namespace bindings {

// Ends the script side of runtime objects that go back to their pool or are deleted:
// their script objects (and those of the views of their members) are unbound, unrooted
// and released, so a kept one answers "Invalid Native Object" and the next object at
// that address gets a new one.
class RecycleHook {
public:
    static void install();
    static void onRecycle(dragonBones::BaseObject* object, dragonBones::BaseObject::RecycleKind kind);
    // Unpairs the script object of one native address, if it has one.
    static void unpairScriptObjectOf(void* native);
};

}  // namespace bindings
}  // namespace kite
