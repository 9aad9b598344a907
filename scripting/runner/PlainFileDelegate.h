#pragma once

#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace runner {

// Reads scripts straight from the file system, paths as given (relative to the working
// directory); the script loader replaces it once it is installed.
se::ScriptEngine::FileOperationDelegate plainFileDelegate();

}  // namespace runner
}  // namespace kite
