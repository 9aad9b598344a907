/*
 * Starts, runs and ends the V8 machine that scripts live in. The constructor sets up V8 once for
 * the process; init() then builds an isolate, a context and the global object, and start() runs
 * the registered callbacks on top of them. evalString() and runScript() work on that machine until
 * cleanup() takes it down, after which init() can build another. Hook lists run before and after
 * both steps, and a run uses up its list. After destroyInstance(), getInstance() gives an engine
 * without a platform, whose init() refuses to run.
 */
#include "scripting/jswrapper/ScriptEngine.h"

#include <cstdio>
#include <cstring>

#include <libplatform/libplatform.h>

#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/ExceptionReporter.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptConsole.h"
#include "host/device/SystemClock.h"
#include "scripting/jswrapper/HostClockPlatform.h"

namespace se {

ScriptEngine* ScriptEngine::_instance = nullptr;
bool ScriptEngine::_hasEnded = false;
Class* ScriptEngine::_privateDataClass = nullptr;

namespace {

constexpr const char* kQuickScriptsMarker = "/temp/quick-scripts/";

// Cuts everything up to and including the marker, so V8 knows a script by its short path:
// "/a/temp/quick-scripts/chunks/x.js" becomes "chunks/x.js". Other names stay whole.
std::string sourceNameFor(const char* fileName) {
    std::string name = fileName != nullptr ? fileName : "(no filename)";
    const size_t marker = name.find(kQuickScriptsMarker);
    if (marker != std::string::npos) name.erase(0, marker + strlen(kQuickScriptsMarker));
    return name;
}

}  // namespace

ScriptEngine* ScriptEngine::getInstance() {
    if (_instance == nullptr) _instance = _hasEnded ? new ScriptEngine(Ended{}) : new ScriptEngine();
    return _instance;
}

void ScriptEngine::destroyInstance() {
    if (_instance == nullptr) return;
    // While it goes, its clean-up hooks still reach this engine through getInstance.
    delete _instance;
    _instance = nullptr;
    // V8 cannot be initialised again once disposed, so from here on getInstance() makes only
    // engines that refuse init().
    _hasEnded = true;
}

ScriptEngine::ScriptEngine() {
    _platform = std::make_unique<HostClockPlatform>(v8::platform::NewDefaultPlatform());
    v8::V8::InitializePlatform(_platform.get());
    // Without code generation there is no WebAssembly either; saying so keeps V8 from
    // warning that it turned the exposure off by itself on every start.
    // The young generation doubles each time as many bytes have survived its collections
    // as it holds, up to 16 MiB a half: a game that plays for an hour would see its memory
    // climb in steps of 4, 8 and 16 MiB that never come back. Held at the 2 MiB a half a
    // game reaches while it starts, each of its collections stays short.
    const std::string flags = std::string(" --expose-gc-as=__jsb_gc__") + " --jitless" + " --no-expose-wasm" +
                              " --max-semi-space-size=2";
    // V8 reads its flags while it initialises, so they are set first. The name given to the gc
    // function must match the one defineGlobalFunctions() looks up.
    v8::V8::SetFlagsFromString(flags.c_str(), flags.size());
    v8::V8::Initialize();
}

ScriptEngine::ScriptEngine(Ended) {}

ScriptEngine::~ScriptEngine() {
    if (!_platform) return;
    // The isolate goes first, then V8, and the platform last because V8 uses it until
    // DisposePlatform().
    cleanup();
    v8::V8::Dispose();
    v8::V8::DisposePlatform();
    _platform.reset();
}

const char* ScriptEngine::getEngineVersion() { return v8::V8::GetVersion(); }

void ScriptEngine::runHooks(std::vector<Hook>* hooks) {
    // Hooks may add hooks of their own (class clean-up does): those wait for the next run.
    std::vector<Hook> running = std::move(*hooks);
    // A moved-from vector has unspecified contents, so it is emptied before hooks can add to it.
    hooks->clear();
    for (Hook& hook : running) hook();
}

bool ScriptEngine::init() {
    if (!_platform) {
        fprintf(stderr, "ScriptEngine::init: the engine has ended, script does not run again\n");
        fflush(stderr);
        return false;
    }
    cleanup();
    printf("Initializing V8, version: %s\n", v8::V8::GetVersion());
    fflush(stdout);
    ++_vmId;
    // evalString() compares against this thread, so it evaluates only on the one that called
    // init().
    _engineThread = std::this_thread::get_id();
    _hasEngineThread = true;
    runHooks(&_beforeInitHooks);

    createIsolate();
    NativePtrToSeObjectMap::init();
    CtorCreatedNativePtrMap::init();
    Object::setup();
    Class::setIsolate(_isolate);
    Object::setIsolate(_isolate);

    v8::HandleScope scope(_isolate);
    createGlobalObject();
    ScriptConsole::install(_globalObject);
    defineGlobalFunctions();
    createPrivateDataClass();

    // Set before the hooks so that they can already evaluate script.
    _isValid = true;
    runHooks(&_afterInitHooks);
    return _isValid;
}

void ScriptEngine::createIsolate() {
    // The isolate only borrows the allocator, so cleanup() deletes it after the isolate is
    // disposed.
    _allocator = v8::ArrayBuffer::Allocator::NewDefaultAllocator();
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = _allocator;
    _isolate = v8::Isolate::New(params);
    // Isolate and context stay entered after this method returns; cleanup() exits them in the
    // opposite order.
    _isolate->Enter();
    ExceptionReporter::install(_isolate);
    // Remembered layouts hold only between two collections, so they are forgotten as each one
    // begins; object deletions that had to wait for its end are done in the epilogue.
    _isolate->AddGCPrologueCallback(internal::forgetInstanceLayout);
    _isolate->AddGCEpilogueCallback(
        [](v8::Isolate*, v8::GCType, v8::GCCallbackFlags) { Object::deleteDeferredObjects(); });
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Context> context = v8::Context::New(_isolate);
    _context.Reset(_isolate, context);
    context->Enter();
}

void ScriptEngine::createGlobalObject() {
    v8::Local<v8::Context> context = _context.Get(_isolate);
    // The global object has no native class, hence the null. The reference it comes with is kept
    // until cleanup().
    _globalObject = Object::_createJSObject(nullptr, context->Global());
    internal::rememberGlobalObject(_isolate, context->Global());
    internal::learnNumberLayout(_isolate);
    _globalObject->root();
    _globalObject->setProperty("window", Value(_globalObject));
}

void ScriptEngine::defineGlobalFunctions() {
    _globalObject->setProperty("scriptEngineType", Value("V8"));
    ScriptConsole::defineGlobalFunctions(_globalObject);
    _gcFunctionValue.setUndefined();
    _globalObject->getProperty("__jsb_gc__", &_gcFunctionValue);
    // A borrowed pointer taken from _gcFunctionValue, so the two are cleared together. When it is
    // null, garbageCollect() collects through the isolate instead.
    _gcFunction = _gcFunctionValue.isObject() && _gcFunctionValue.toObject()->isFunction()
                      ? _gcFunctionValue.toObject()
                      : nullptr;
}

void ScriptEngine::createPrivateDataClass() {
    _privateDataClass = Class::create("__PrivateData", _globalObject, nullptr, nullptr);
    _privateDataClass->defineFinalizeFunction(Object::privateDataCarrierFinalize);
    _privateDataClass->setCreateProto(false);
    _privateDataClass->install();
}

// With a virtual clock the time is the difference of its own millisecond counts. Otherwise the
// steady clock is used, cut to whole microseconds: 1,234,567 ns becomes 1234 microseconds and then
// 1.234 ms.
double ScriptEngine::getElapsedMilliseconds() const {
    if (kite::host::SystemClock::isVirtual()) {
        return kite::host::SystemClock::steadyMilliseconds() - _startMilliseconds;
    }
    const auto elapsed = kite::host::SystemClock::steadyNow() - _startTime;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) * 0.001;
}

bool ScriptEngine::start() {
    if (!init()) return false;
    v8::HandleScope scope(_isolate);
    _startTime = kite::host::SystemClock::steadyNow();
    _startMilliseconds = kite::host::SystemClock::steadyMilliseconds();
    // Stays false when no callback is registered. The first callback that fails stops the rest,
    // and the list is emptied either way.
    bool ok = false;
    for (RegisterCallback cb : _registerCallbacks) {
        ok = cb(_globalObject);
        if (!ok) break;
    }
    _registerCallbacks.clear();
    return ok;
}

void ScriptEngine::cleanup() {
    if (!_isValid) return;
    printf("ScriptEngine::cleanup begin ...\n");
    fflush(stdout);
    _isInCleanup = true;
    {
        // This scope sits in its own block so that it closes before the isolate is exited and
        // disposed, which a handle scope must not outlive.
        v8::HandleScope scope(_isolate);
        runHooks(&_beforeCleanupHooks);
        _globalObject->decRef();
        _globalObject = nullptr;
        internal::forgetGlobalObject();
        Object::cleanup();
        Class::cleanup();
        garbageCollect();
        // These values still refer to script functions, so they are dropped while the isolate
        // exists.
        ScriptConsole::reset();
        _gcFunctionValue.setUndefined();
        _gcFunction = nullptr;
        v8::Local<v8::Context> context = _context.Get(_isolate);
        context->Exit();
        _context.Reset();
    }
    _isolate->Exit();
    _isolate->Dispose();
    _isolate = nullptr;
    delete _allocator;
    _allocator = nullptr;
    _privateDataClass = nullptr;
    _isValid = false;
    // Cleared before the after-cleanup hooks, so a callback that such a hook registers stays in
    // the list for the next start().
    _registerCallbacks.clear();
    runHooks(&_afterCleanupHooks);
    _isInCleanup = false;
    // Destroyed after the hooks, so lookups made from an after-cleanup hook still find a table.
    NativePtrToSeObjectMap::destroy();
    CtorCreatedNativePtrMap::destroy();
    printf("ScriptEngine::cleanup end ...\n");
    fflush(stdout);
}

bool ScriptEngine::evalString(const char* script, ssize_t length, Value* rval, const char* fileName) {
    // Fails without a log line on another thread, before init() and after cleanup().
    if (!_hasEngineThread || std::this_thread::get_id() != _engineThread || !_isValid) return false;
    // A negative length means NUL-terminated text to be measured here.
    if (length < 0) length = static_cast<ssize_t>(strlen(script));
    const std::string sourceName = sourceNameFor(fileName);
    // Failure lines name the file in full, while V8 gets the shortened name.
    const char* reportedName = fileName != nullptr ? fileName : "(no filename)";

    v8::HandleScope scope(_isolate);
    v8::Local<v8::Context> context = _context.Get(_isolate);
    // The engine string is made from the copy as a NUL-terminated text: a script with a
    // NUL byte compiles up to that byte.
    const std::string text(script, static_cast<size_t>(length));
    v8::Local<v8::String> source;
    v8::Local<v8::String> origin;
    if (!v8::String::NewFromUtf8(_isolate, text.c_str(), v8::NewStringType::kNormal).ToLocal(&source) ||
        !v8::String::NewFromUtf8(_isolate, sourceName.c_str(), v8::NewStringType::kNormal).ToLocal(&origin)) {
        return false;
    }
    v8::ScriptOrigin scriptOrigin(_isolate, origin);
    v8::Local<v8::Message> caughtMessage;
    // Result and message are handles of the outer scope, so they stay usable after the TryCatch
    // block ends.
    v8::MaybeLocal<v8::Value> result;
    bool compiled = false;
    {
        v8::TryCatch tryCatch(_isolate);
        v8::Local<v8::Script> compiledScript;
        compiled = v8::Script::Compile(context, source, &scriptOrigin).ToLocal(&compiledScript);
        if (compiled) {
            result = compiledScript->Run(context);
            if (tryCatch.HasCaught()) caughtMessage = tryCatch.Message();
        } else if (tryCatch.HasCaught()) {
            caughtMessage = tryCatch.Message();
        }
    }
    // Reported after the catcher is gone, so a failing __errorHandler reaches the
    // message listener like any other uncaught exception.
    if (!compiled) {
        if (!caughtMessage.IsEmpty()) ExceptionReporter::reportMessage(_isolate, caughtMessage);
        fprintf(stderr, "ScriptEngine::evalString script %s, failed!\n", reportedName);
        fflush(stderr);
        return false;
    }
    v8::Local<v8::Value> resultValue;
    const bool ran = result.ToLocal(&resultValue);
    // An undefined result leaves *rval as the caller had it.
    if (ran && !resultValue->IsUndefined() && rval != nullptr) internal::valueFromJs(_isolate, resultValue, rval);
    if (!caughtMessage.IsEmpty()) {
        fprintf(stderr, "ScriptEngine::evalString catch exception:\n");
        fflush(stderr);
        ExceptionReporter::reportMessage(_isolate, caughtMessage);
    }
    if (!ran) {
        fprintf(stderr, "ScriptEngine::evalString script %s, failed!\n", reportedName);
        fflush(stderr);
        return false;
    }
    return true;
}

bool ScriptEngine::runScript(const std::string& path, Value* rval) {
    std::string text;
    // Without a delegate the text stays empty, so that case fails just as an empty file does.
    if (_fileOperationDelegate.onGetStringFromFile) text = _fileOperationDelegate.onGetStringFromFile(path);
    if (text.empty()) {
        fprintf(stderr, "ScriptEngine::runScript script %s, buffer is empty!\n", path.c_str());
        fflush(stderr);
        return false;
    }
    return evalString(text.c_str(), static_cast<ssize_t>(text.size()), rval, path.c_str());
}

void ScriptEngine::callExceptionCallbacks(const char* location, const char* message, const char* stack) {
    if (_nativeExceptionCallback) _nativeExceptionCallback(location, message, stack);
    if (!_jsExceptionCallback) return;
    // The script's handler may replace itself while it runs.
    const ExceptionCallback jsCallback = _jsExceptionCallback;
    jsCallback(location, message, stack);
}

void ScriptEngine::garbageCollect() {
    printf("GC begin ..., (js->native map) size: %d, all objects: %d\n",
           static_cast<int>(NativePtrToSeObjectMap::size()), Object::liveObjectCount());
    fflush(stdout);
    // During clean-up the gc function's own handle is already gone; calling it would
    // only report a released function and collect nothing.
    if (_gcFunction != nullptr && !_gcFunction->isHandleReleased()) {
        _gcFunction->call(EmptyValueArray, nullptr);
    } else {
        collectWithoutScript();
    }
    printf("GC end ..., (js->native map) size: %d, all objects: %d\n",
           static_cast<int>(NativePtrToSeObjectMap::size()), Object::liveObjectCount());
    fflush(stdout);
}

void ScriptEngine::collectWithoutScript() {
    if (_isolate == nullptr) return;
    _isolate->ContextDisposedNotification();
    // The platform clock counts seconds, so the idle work gets a deadline one second ahead;
    // LowMemoryNotification() then asks for a full collection.
    _isolate->IdleNotificationDeadline(_platform->MonotonicallyIncreasingTime() + 1.0);
    _isolate->LowMemoryNotification();
}

}  // namespace se
