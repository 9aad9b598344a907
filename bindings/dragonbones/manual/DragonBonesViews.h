#pragma once

#include "bindings/core/NativeObjects.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// Script objects of members inside runtime objects (matrices, transforms, rectangles),
// recorded under the object that holds them so they are unpaired with it: a kept view
// must never read a member of an object the pool reused or freed.
class DragonBonesViews {
public:
    // The script object of the member in cls (null for a null member), recorded under owner.
    static bool toScript(void* member, const void* owner, se::Class* cls, Pairing pairing, se::Value* out);
    static void record(const void* owner, const void* member);
    // Unpairs the views recorded under owner and forgets them.
    static void releaseViewsOf(const void* owner);
    // The machine is gone, and its script objects with it.
    static void forgetAll();
    static size_t ownerCount();
};

}  // namespace bindings
}  // namespace kite
