/*
 * Boots one script engine for the process, looks up named loops in it and times single calls of
 * them with a steady clock. The engine and its loops object are shared by every later caller, so
 * the modules and script of the first successful start are the ones that count.
 */
#include "ScriptLoops.h"

#include <chrono>
#include <cstdio>

namespace kite {
namespace bench {

se::Object* startLoopsOnce(std::initializer_list<se::ScriptEngine::RegisterCallback> modules, const char* script) {
    static se::Object* loops = nullptr;
    if (loops != nullptr) return loops;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
    // Modules are queued before start(), because the script evaluated right after it already uses
    // what they define.
    for (se::ScriptEngine::RegisterCallback module : modules) engine->addRegisterCallback(module);
    if (!engine->start() || !engine->evalString(script)) {
        fprintf(stderr, "the script engine did not start\n");
        return nullptr;
    }
    se::Value value;
    engine->getGlobalObject()->getProperty("loops", &value);
    loops = value.toObject();
    loops->incRef();
    loops->root();
    return loops;
}

se::Object* loopFunction(se::Object* loops, const char* name) {
    se::Value function;
    if (loops == nullptr || !loops->getProperty(name, &function) || !function.isObject()) return nullptr;
    se::Object* object = function.toObject();
    // The local Value goes away on return, so the caller gets a reference of its own and must
    // decRef it.
    object->incRef();
    return object;
}

double secondsOf(se::Object* loop, se::Object* loops, const se::ValueArray& args) {
    const auto start = std::chrono::steady_clock::now();
    loop->call(args, loops);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
}  // namespace kite
