#pragma once

#include "scripting/jswrapper/PointerTable.h"

namespace se {

// Native objects that script created with `new` on classes that are not reference
// counted: their finalizers delete only these, never objects script merely received.
class CtorCreatedNativePtrMap : public PointerTable<bool, CtorCreatedNativePtrMap> {
public:
    static void emplace(void* nativeObj) { emplaceEntry(nativeObj, true); }
};

}  // namespace se
