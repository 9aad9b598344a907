#pragma once

// Script loops of bound calls timed from native code, shared by the call benchmarks.

#include <initializer_list>

#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace bench {

// Starts the engine once with the modules and runs the script, which defines the global
// object `loops`; returns it (kept for the process), or null when the engine failed.
se::Object* startLoopsOnce(std::initializer_list<se::ScriptEngine::RegisterCallback> modules, const char* script);

// The function `name` of the loops object with one reference for the caller, or null.
se::Object* loopFunction(se::Object* loops, const char* name);

// Seconds one call of the loop function takes.
double secondsOf(se::Object* loop, se::Object* loops, const se::ValueArray& args);

}  // namespace bench
}  // namespace kite
