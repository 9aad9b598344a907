// kite-js FILE...: starts the script engine as the game does (console, "window",
// "scriptEngineType", log, forceGC, the binding modules) and runs the files in order.
// Exit status: 0 when every file ran, 1 when one failed (the rest are skipped), 2 on
// bad usage.
#include <cstdio>
#include <string>

#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "foundation/RuntimeVersion.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "tools/kite-js/RunnerSetup.h"

namespace {

void clearAutoreleasePool() {
    kite::AutoreleasePoolStack* stack = kite::AutoreleasePoolStack::getInstance();
    if (stack != nullptr && stack->getCurrentPool() != nullptr) stack->getCurrentPool()->clear();
}

bool runFiles(se::ScriptEngine* engine, int count, char** files) {
    for (int i = 0; i < count; ++i) {
        const bool ok = engine->runScript(files[i]);
        // What finalizers deferred while the file ran happens now, as after a frame.
        clearAutoreleasePool();
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        printf("usage: kite-js FILE...\n"
               "       kite-js --version\n"
               "Runs the script files in order in the script engine as the game starts it: the console,\n"
               "window, log, forceGC and the binding modules, without graphics.\n"
               "  --version  print the runtime's and V8's versions\n"
               "  --help     print this help (also -h)\n"
               "Exit status: 0 when every file ran, 1 when one failed (the rest are skipped), 2 on bad usage.\n");
        return 0;
    }
    if (first == "--version") {
        printf("kite-js %s\nV8 %s\n", kite::RuntimeVersion::kText, se::ScriptEngine::getEngineVersion());
        return 0;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: kite-js FILE...\n");
        return 2;
    }
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    kite::runner::prepareEngine(engine);
    bool ok = engine->start();
    if (!ok) {
        fprintf(stderr, "kite-js: the script engine did not start\n");
    } else {
        ok = runFiles(engine, argc - 1, argv + 1);
    }
    engine->cleanup();
    clearAutoreleasePool();
    se::ScriptEngine::destroyInstance();
    return ok ? 0 : 1;
}
