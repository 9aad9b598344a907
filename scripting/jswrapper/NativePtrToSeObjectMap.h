#pragma once

#include "scripting/jswrapper/PointerTable.h"

namespace se {

class Object;

// One script object per native pointer, consulted by every binding that hands a native
// object to script. An entry owns the reference its object was created with.
class NativePtrToSeObjectMap : public PointerTable<Object*, NativePtrToSeObjectMap> {
public:
    // The first mapping of a pointer stays.
    static void emplace(void* nativeObj, Object* seObj) { emplaceEntry(nativeObj, seObj); }
};

}  // namespace se
