/*
 * Prints script console calls to standard output and then hands them to the functions that were
 * there before. install() saves each old method and puts a native one in its place; a call then
 * runs through consoleMethod, which formats the arguments, prints the line and calls the saved
 * function. The saved functions are shared by the whole process, so reset() must drop them before
 * their machine is gone.
 */
#include "scripting/jswrapper/ScriptConsole.h"

#include <cstdio>

#include "scripting/jswrapper/BindingWrappers.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/EngineSourcePaths.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = se::EngineSourcePaths::engine;

namespace se {

namespace {

// The values index the name, prefix, saved and replacement arrays, so all of them keep this order.
enum ConsoleLevel { kLog, kDebug, kInfo, kWarn, kError, kAssert, kLevelCount };

const char* const kMethodNames[kLevelCount] = {"log", "debug", "info", "warn", "error", "assert"};
const char* const kPrefixes[kLevelCount] = {"", "[DEBUG]: ", "[INFO]: ", "[WARN]: ", "[ERROR]: ", "[ASSERT]: "};

Value gSavedConsole[kLevelCount];

void printLine(const char* prefix, const std::string& text) {
    printf("JS: %s%s\n", prefix, text.c_str());
    fflush(stdout);
}

void callSaved(ConsoleLevel level, const ValueArray& args) {
    Value& saved = gSavedConsole[level];
    if (saved.isObject() && saved.toObject()->isFunction()) saved.toObject()->call(args, nullptr);
}

template <ConsoleLevel level>
bool consoleMethod(State& s) {
    const ValueArray& args = s.args();
    // Only a first argument that is the boolean false counts as a failed assertion; a missing or
    // non-boolean one, such as 0, is ignored.
    if (level == kAssert) {
        if (args.empty() || !args[0].isBoolean() || args[0].toBoolean()) return true;
    }
    std::string text;
    // The condition itself is not printed; console.assert(false) alone yields no line but still
    // reaches the saved function.
    if (ScriptConsole::formatArguments(args, level == kAssert ? 1 : 0, &text)) printLine(kPrefixes[level], text);
    callSaved(level, args);
    return true;
}

bool consoleLog(State& s) { return consoleMethod<kLog>(s); }
bool consoleDebug(State& s) { return consoleMethod<kDebug>(s); }
bool consoleInfo(State& s) { return consoleMethod<kInfo>(s); }
bool consoleWarn(State& s) { return consoleMethod<kWarn>(s); }
bool consoleError(State& s) { return consoleMethod<kError>(s); }
bool consoleAssert(State& s) { return consoleMethod<kAssert>(s); }
SE_BIND_FUNC(consoleLog)
SE_BIND_FUNC(consoleDebug)
SE_BIND_FUNC(consoleInfo)
SE_BIND_FUNC(consoleWarn)
SE_BIND_FUNC(consoleError)
SE_BIND_FUNC(consoleAssert)

const v8::FunctionCallback kReplacements[kLevelCount] = {_SE(consoleLog),  _SE(consoleDebug), _SE(consoleInfo),
                                                         _SE(consoleWarn), _SE(consoleError), _SE(consoleAssert)};

bool globalLog(State& s) {
    const ValueArray& args = s.args();
    if (!args.empty() && args[0].isString()) printLine("", args[0].toString());
    return true;
}
SE_BIND_FUNC(globalLog)

bool globalForceGC(State&) {
    ScriptEngine::getInstance()->garbageCollect();
    return true;
}
SE_BIND_FUNC(globalForceGC)

}  // namespace

bool ScriptConsole::formatArguments(const ValueArray& args, size_t start, std::string* text) {
    // A lone argument is printed as it stands, with any % left alone.
    if (args.size() == start + 1) {
        *text = args[start].toStringForce();
        return true;
    }
    if (args.size() < 2 || args.size() <= start) return false;
    *text = args[start].toStringForce();
    for (size_t i = start + 1; i < args.size(); ++i) {
        const std::string argText = args[i].toStringForce();
        // The first % in the text takes the argument if d, f or s follows it; otherwise the
        // argument is appended after a space: ("a %d", 3, "b") gives "a 3 b".
        const size_t percent = text->find('%');
        const char next = percent != std::string::npos && percent + 1 < text->size() ? (*text)[percent + 1] : '\0';
        if (next == 'd' || next == 'f' || next == 's') {
            text->replace(percent, 2, argText);
        } else {
            *text += " " + argText;
        }
    }
    return true;
}

void ScriptConsole::install(Object* global) {
    Value console;
    if (!global->getProperty("console", &console) || !console.isObject()) return;
    for (int level = 0; level < kLevelCount; ++level) {
        // Saved before the replacement goes in, as afterwards the old function could no longer be
        // read from the console.
        console.toObject()->getProperty(kMethodNames[level], &gSavedConsole[level]);
        console.toObject()->defineFunction(kMethodNames[level], kReplacements[level]);
    }
}

void ScriptConsole::defineGlobalFunctions(Object* global) {
    global->defineFunction("log", _SE(globalLog));
    global->defineFunction("forceGC", _SE(globalForceGC));
}

void ScriptConsole::reset() {
    for (Value& saved : gSavedConsole) saved.setUndefined();
}

}  // namespace se
