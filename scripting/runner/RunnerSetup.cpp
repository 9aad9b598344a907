#include "scripting/runner/RunnerSetup.h"

#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/runner/PlainFileDelegate.h"

namespace kite {
namespace runner {

namespace {
// The engine refuses to start without a register callback; this one stands first so
// the runner starts even before any binding module is registered after it.
bool registerRunnerModule(se::Object*) { return true; }
}  // namespace

void prepareEngine(se::ScriptEngine* engine) {
    engine->setFileOperationDelegate(plainFileDelegate());
    engine->addRegisterCallback(registerRunnerModule);
}

}  // namespace runner
}  // namespace kite
