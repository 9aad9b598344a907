#pragma once

#include <v8.h>

#include "scripting/jswrapper/Object.h"

namespace se {

// Frees the engine handles that native code creates while it lives, for code that calls
// into script outside a bound call (events, timers, start-up), so no caller above the
// engine layer names V8. Only while a script machine is running.
class AutoHandleScope {
public:
    AutoHandleScope() : _scope(Object::getIsolate()) {}
    AutoHandleScope(const AutoHandleScope&) = delete;
    AutoHandleScope& operator=(const AutoHandleScope&) = delete;

private:
    v8::HandleScope _scope;
};

}  // namespace se
