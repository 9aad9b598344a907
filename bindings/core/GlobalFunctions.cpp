/*
 * Sets up the basic script environment on the global object: script loading, platform queries,
 * `jsb` with its functions, `__gl` and `performance`. `jsb_register_global_variables` does the
 * whole setup in one pass. The bound functions read their arguments from the call state, write a
 * result to `s.rval()` and return false for a failed call. The shared `jsb` and `__gl` objects and
 * the image pool are made in that pass and let go by the cleanup hooks it adds last.
 * `jsb_set_class_extend` stands apart and needs `kt.Class.extend` to exist in script when it is
 * called.
 */
#include "bindings/core/GlobalFunctions.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "platform/Application.h"
#include "scripting/jswrapper/ExceptionBarrier.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/jsb/manual/ImageBindings.h"
#include "bindings/jsb/manual/InputBoxBindings.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/core/ScriptLoader.h"
#include "bindings/core/CoreSources.h"
#include "host/app/RunOutcome.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kGlobalSource.path;

// Each of these two pointers owns one reference while it is set. Replace them through
// `releaseObject`, or that reference is never given back.
se::Object* jsbObject = nullptr;
se::Object* glObject = nullptr;
std::shared_ptr<kite::ThreadPool> imageThreadPool;

namespace {

constexpr int kImageThreadCount = 3;

// The position in this table is the application's language number: 0 gives "en" and 2 gives "fr".
// An entry put in the middle would shift the names of all languages after it.
const char* const kLanguageNames[] = {"en", "zh", "fr", "it", "de", "es", "du", "ru", "ko", "ja",
                                      "hu", "pt", "ar", "no", "pl", "tr", "uk", "ro", "bg"};

// The result may be null, so each caller here tests it and falls back to a default or does
// nothing.
kite::Application* application() { return kite::Application::getInstance(); }

// Takes the address of the pointer so that it can clear it too. A second call then does nothing,
// which lets both the setup and the cleanup use it.
void releaseObject(se::Object** object) {
    if (*object != nullptr) (*object)->decRef();
    *object = nullptr;
}

// require(path): runs a script file and hands back its completion value.
bool require(se::State& s) {
    const auto& args = s.args();
    // The type is checked first because only a string can name a script. Further arguments are
    // ignored.
    if (args.empty() || !args[0].isString()) return false;
    return jsb_run_script_file(args[0].toString(), &s.rval());
}
SE_BIND_FUNC(require)

// requireModule(path, currentScriptDir): a missing folder argument means the search paths.
bool moduleRequire(se::State& s) {
    const auto& args = s.args();
    if (args.empty() || !args[0].isString()) return false;
    const std::string folder = args.size() > 1 && args[1].isString() ? args[1].toString() : std::string();
    return doModuleRequire(args[0].toString(), &s.rval(), folder);
}
SE_BIND_FUNC(moduleRequire)

bool JSB_getPlatform(se::State& s) {
    kite::Application* app = application();
    // Without an application the answer is `IPHONE`. Script receives the enum's number, not a
    // name.
    const auto platform = app != nullptr ? app->getPlatform() : kite::Application::Platform::IPHONE;
    s.rval().setInt32(static_cast<int32_t>(platform));
    return true;
}
SE_BIND_FUNC(JSB_getPlatform)

bool JSB_getOS(se::State& s) {
    s.rval().setString("iOS");
    return true;
}
SE_BIND_FUNC(JSB_getOS)

bool JSB_getOSVersion(se::State& s) {
    s.rval().setString(application() != nullptr ? application()->getSystemVersion() : std::string());
    return true;
}
SE_BIND_FUNC(JSB_getOSVersion)

bool JSB_getCurrentLanguage(se::State& s) {
    // Without an application the number is 0, so the answer is "en".
    const int number = application() != nullptr ? static_cast<int>(application()->getCurrentLanguage()) : 0;
    const int count = int(sizeof(kLanguageNames) / sizeof(kLanguageNames[0]));
    // The table has 19 names, so 0 to 18 are looked up, and 19 or a negative number gives
    // "unknown" instead of a read outside the table.
    s.rval().setString(number >= 0 && number < count ? kLanguageNames[number] : "unknown");
    return true;
}
SE_BIND_FUNC(JSB_getCurrentLanguage)

bool JSB_getCurrentLanguageCode(se::State& s) {
    s.rval().setString(application() != nullptr ? application()->getCurrentLanguageCode() : std::string());
    return true;
}
SE_BIND_FUNC(JSB_getCurrentLanguageCode)

bool JSB_doNothing(se::State&) { return true; }
SE_BIND_FUNC(JSB_doNothing)

bool JSB_restartVM(se::State&) {
    if (application() != nullptr) application()->restart();
    return true;
}
SE_BIND_FUNC(JSB_restartVM)

bool JSB_isObjectValid(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_ERROR("Invalid number of arguments: %d. Expecting: 1", int(args.size()));
        return false;
    }
    // An object counts as valid while it still has native data attached. Numbers, null, plain
    // script objects and wrappers whose native side is gone all give false. The object test has to
    // come first, as `toObject` is meant for objects only.
    s.rval().setBoolean(args[0].isObject() && args[0].toObject()->getPrivateData() != nullptr);
    return true;
}
SE_BIND_FUNC(JSB_isObjectValid)

// A game that closes itself while its start scripts run has started all the same: it
// ran as far as it meant to. The end runs inside this call and never comes back to the
// script that made it: what script throws on the way (a handler of a request the end
// cancels) is reported and counted there and then, as in every other end.
bool JSB_close(se::State&) {
    // This has to come before `quit`: nothing placed after that call would run, which is also why
    // the function has no return statement.
    kite::host::RunOutcome::getShared().noteScriptsStarted();
    const se::ExceptionBarrier barrier;
    kite::Application::quit();
}
SE_BIND_FUNC(JSB_close)

bool JSB_garbageCollect(se::State&) {
    se::ScriptEngine::getInstance()->garbageCollect();
    return true;
}
SE_BIND_FUNC(JSB_garbageCollect)

// Class names compared character by character after tolower; a prefix sorts first.
bool classNameLess(const std::pair<std::string, void*>& a, const std::pair<std::string, void*>& b) {
    // Names that differ only in case, such as "Node" and "node", count as equal, so their order in
    // the dump is not fixed.
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                        [](char x, char y) { return tolower(x) < tolower(y); });
}

// Logs each native pointer with the class name of its script object, sorted by name. The entries
// are copied to a vector because the map cannot be sorted in place.
bool JSB_dumpNativePtrToSeObjectMap(se::State&) {
    const auto& map = se::NativePtrToSeObjectMap::instance();
    kite::log(">>> total: %d, Dump (native -> jsobj) map begin", int(map.size()));
    std::vector<std::pair<std::string, void*>> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) {
        se::Class* cls = entry.second->getClass();
        // An object without a class gets an empty name and so is listed first.
        entries.emplace_back(cls != nullptr ? cls->getName() : std::string(), entry.first);
    }
    std::sort(entries.begin(), entries.end(), classNameLess);
    for (const auto& entry : entries) kite::log("%s: %p", entry.first.c_str(), entry.second);
    // The second count comes from a separate map and is not part of the total.
    kite::log(">>> total: %d, nonRefMap: %d, Dump (native -> jsobj) map end", int(map.size()),
              int(se::CtorCreatedNativePtrMap::size()));
    return true;
}
SE_BIND_FUNC(JSB_dumpNativePtrToSeObjectMap)

bool js_setDebugViewText(se::State& s) {
    const auto& args = s.args();
    if (args.size() != 2) {
        SE_REPORT_WRONG_ARGC(args.size(), 2);
        return false;
    }
    int32_t index = 0;
    // An index that cannot be converted ends the call here with false.
    SE_PRECONDITION2(seval_to_int32(args[0], &index), false, "Convert arg0 index failed!");
    std::string text;
    seval_to_std_string(args[1], &text);
    return true;
}
SE_BIND_FUNC(js_setDebugViewText)

// Functions of one text argument that hand it to the application.
template <void (kite::Application::*Method)(const std::string&)>
bool withTextArgument(se::State& s) {
    // The method is a template argument, so each use below becomes its own function with a fixed
    // target.
    const auto& args = s.args();
    if (args.empty()) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    std::string text;
    seval_to_std_string(args[0], &text);
    // The parentheses are required, since a call binds tighter than `->*`. Without an application
    // the script call succeeds and does nothing.
    if (application() != nullptr) (application()->*Method)(text);
    return true;
}

// Each method needs a plain function name of its own, because `SE_BIND_FUNC` and `_SE` work from
// the name.
bool JSB_openURL(se::State& s) { return withTextArgument<&kite::Application::openURL>(s); }
SE_BIND_FUNC(JSB_openURL)

bool JSB_copyTextToClipboard(se::State& s) { return withTextArgument<&kite::Application::copyTextToClipboard>(s); }
SE_BIND_FUNC(JSB_copyTextToClipboard)

bool JSB_setPreferredFramesPerSecond(se::State& s) {
    const auto& args = s.args();
    if (args.empty()) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    int32_t fps = 0;
    // A value that is not a number fails here, before the application's frame rate is touched.
    SE_PRECONDITION2(seval_to_int32(args[0], &fps), false, "fps is invalid!");
    if (application() != nullptr) application()->setPreferredFramesPerSecond(fps);
    return true;
}
SE_BIND_FUNC(JSB_setPreferredFramesPerSecond)

// performance.now(): milliseconds since the engine started, in steps of a microsecond.
bool JSB_performance_now(se::State& s) {
    s.rval().setNumber(se::ScriptEngine::getInstance()->getElapsedMilliseconds());
    return true;
}
SE_BIND_FUNC(JSB_performance_now)

void takeJsbObject(se::Object* global) {
    // A reference left from an earlier start is given back first, as the pointer is about to be
    // overwritten.
    releaseObject(&jsbObject);
    se::Value existing;
    // A `jsb` object that script already has is kept along with its properties. If the property is
    // missing or is not an object, a new one takes its place.
    if (global->getProperty("jsb", &existing) && existing.isObject()) {
        jsbObject = existing.toObject();
        // `existing` goes away at the end of this function, so the pointer kept in `jsbObject`
        // needs a reference of its own.
        jsbObject->incRef();
        return;
    }
    // The reference from creation stays with `jsbObject`, so no `incRef` is needed on this path.
    jsbObject = se::Object::createPlainObject();
    global->setProperty("jsb", se::Value(jsbObject));
}

void createGlObject(se::Object* global) {
    se::Class* cls = se::Class::create("WebGLRenderingContext", global, nullptr, nullptr);
    // The class has to be installed before an object can be made from it below.
    cls->install();
    releaseObject(&glObject);
    glObject = se::Object::createObjectWithClass(cls);
    global->setProperty("__gl", se::Value(glObject));
}

void defineJsbFunctions(se::Object* jsb) {
    jsb->defineFunction("garbageCollect", _SE(JSB_garbageCollect));
    jsb->defineFunction("dumpNativePtrToSeObjectMap", _SE(JSB_dumpNativePtrToSeObjectMap));
    jsb_register_image_functions(jsb);
    jsb->defineFunction("setDebugViewText", _SE(js_setDebugViewText));
    // Functions bound to `JSB_doNothing` can be called by script without an error; they have no
    // effect and set no result.
    jsb->defineFunction("openDebugView", _SE(JSB_doNothing));
    jsb->defineFunction("disableBatchGLCommandsToNative", _SE(JSB_doNothing));
    jsb->defineFunction("openURL", _SE(JSB_openURL));
    jsb->defineFunction("copyTextToClipboard", _SE(JSB_copyTextToClipboard));
    jsb->defineFunction("setPreferredFramesPerSecond", _SE(JSB_setPreferredFramesPerSecond));
    jsb_register_input_box_functions(jsb);
}

void defineGlobalFunctions(se::Object* global) {
    global->defineFunction("__getPlatform", _SE(JSB_getPlatform));
    global->defineFunction("__getOS", _SE(JSB_getOS));
    global->defineFunction("__getOSVersion", _SE(JSB_getOSVersion));
    global->defineFunction("__getCurrentLanguage", _SE(JSB_getCurrentLanguage));
    global->defineFunction("__getCurrentLanguageCode", _SE(JSB_getCurrentLanguageCode));
    global->defineFunction("__getVersion", _SE(JSB_doNothing));
    global->defineFunction("__restartVM", _SE(JSB_restartVM));
    global->defineFunction("__cleanScript", _SE(JSB_doNothing));
    global->defineFunction("__isObjectValid", _SE(JSB_isObjectValid));
    global->defineFunction("close", _SE(JSB_close));
}

void addCleanupHooks() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    // This hook runs while the script engine is still up. It drops the image pool first, then
    // releases the autoreleased natives, whose script objects can still be reached at that point.
    engine->addBeforeCleanupHook([]() {
        imageThreadPool.reset();
        kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    });
    engine->addAfterCleanupHook([]() {
        // The cleanup itself may have autoreleased more objects, so the pool is emptied once more.
        kite::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        jsb_clear_module_cache();
        // Both pointers are null afterwards, so the next start begins from the same state as the
        // first.
        releaseObject(&jsbObject);
        releaseObject(&glObject);
    });
}

}  // namespace

bool jsb_register_global_variables(se::Object* global) {
    imageThreadPool.reset(kite::ThreadPool::createFixedPool(kImageThreadCount));
    global->defineFunction("require", _SE(require));
    global->defineFunction("requireModule", _SE(moduleRequire));
    // This has to run before `defineJsbFunctions`, which is given the `jsbObject` set here.
    takeJsbObject(global);
    createGlObject(global);
    defineJsbFunctions(jsbObject);
    defineGlobalFunctions(global);
    {
        // The block ends the root as soon as the global property refers to the object; from then
        // on that property keeps it alive.
        se::RootedObject performance(se::Object::createPlainObject());
        performance->defineFunction("now", _SE(JSB_performance_now));
        global->setProperty("performance", se::Value(performance.get()));
    }
    // Drops an exception left pending by the steps above, so that it does not surface in the next
    // module.
    se::ScriptEngine::getInstance()->clearException();
    addCleanupHooks();
    return true;
}

bool jsb_set_class_extend(const char* namespaceName, const char* className) {
    se::Object* global = se::ScriptEngine::getInstance()->getGlobalObject();
    // For names "ns" and "A" this copies `kt.Class.extend` to `ns.A.extend`. Each step checks that
    // it found an object before looking inside it. Only the last line writes, so a false from an
    // earlier step leaves script unchanged.
    se::Value ns, kt, ktClass, extend, cls;
    if (!global->getProperty(namespaceName, &ns) || !ns.isObject()) return false;
    if (!global->getProperty("kt", &kt) || !kt.isObject()) return false;
    if (!kt.toObject()->getProperty("Class", &ktClass) || !ktClass.isObject()) return false;
    if (!ktClass.toObject()->getProperty("extend", &extend) || !extend.isObject() || !extend.toObject()->isFunction())
        return false;
    if (!ns.toObject()->getProperty(className, &cls) || !cls.isObject()) return false;
    // The same function object is stored on each class, not a copy, so what it does depends on the
    // class it is called on.
    return cls.toObject()->setProperty("extend", extend);
}
