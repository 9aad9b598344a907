#pragma once

#include "scripting/jswrapper/Value.h"

namespace se {

class Object;

// Calls a script function for native code called back from inside script (listeners):
// what the function throws is reported as uncaught and goes no further than this call,
// so the script that led to the callback carries on. thisObject and rval may be null.
bool callCatching(Object* function, const ValueArray& args, Object* thisObject, Value* rval = nullptr);

}  // namespace se
