#pragma once

#include <string>

#include "scripting/jswrapper/Value.h"

namespace se {

class Object;

// The script console's methods, replaced so their lines reach standard output as
// "JS: " lines, and the engine's own global "log" and "forceGC".
class ScriptConsole {
public:
    // Replaces the console methods on the global "console" object, keeping the old ones.
    static void install(Object* global);
    static void defineGlobalFunctions(Object* global);
    // Forgets the saved console functions (the machine is going away).
    static void reset();
    // The text a console method prints for args from `start` on; false when it prints nothing.
    static bool formatArguments(const ValueArray& args, size_t start, std::string* text);
};

}  // namespace se
