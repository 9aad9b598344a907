#pragma once

namespace se {
class ScriptEngine;
}

namespace kite {
namespace runner {

// Everything the runner installs before the engine starts: the script loader (file
// delegate) and the binding modules' register callbacks, in their fixed order.
void prepareEngine(se::ScriptEngine* engine);

}  // namespace runner
}  // namespace kite
