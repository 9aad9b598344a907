#include "tools/kite-js/RunnerSetup.h"

#include "scripting/jswrapper/ScriptEngine.h"
#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"

namespace kite {
namespace runner {

void prepareEngine(se::ScriptEngine* engine) {
    // As the game starts: no script key, the loader that prefers enciphered companions and
    // reads through the file utilities (relative names from the working directory), then
    // every binding module.
    jsb_set_script_decrypt_key("");
    jsb_init_file_operation_delegate();
    jsb_register_all_modules();
}

}  // namespace runner
}  // namespace kite
