#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <v8.h>

#include "scripting/jswrapper/Value.h"

namespace v8 {
class Platform;
}

namespace se {

class Class;
class Object;

// The single owner of the JavaScript virtual machine. It can be cleaned up and started
// again at run time, so everything that caches script objects drops them in a hook.
class ScriptEngine {
public:
    using RegisterCallback = bool (*)(Object* global);
    using Hook = std::function<void()>;
    using ExceptionCallback = std::function<void(const char* location, const char* message, const char* stack)>;

    struct FileOperationDelegate {
        std::function<void(const std::string&, const std::function<void(const uint8_t*, size_t)>&)>
            onGetDataFromFile;
        std::function<std::string(const std::string&)> onGetStringFromFile;
        std::function<bool(const std::string&)> onCheckFileExist;
        std::function<std::string(const std::string&)> onGetFullPath;
    };

    // Made on first use. V8 cannot be initialised again once disposed: what asks after
    // destroyInstance (a late event, the rest of the teardown) gets an engine that never
    // runs script, is never valid and touches no V8.
    static ScriptEngine* getInstance();
    // V8 cannot be initialised twice in a process: after this no machine can be made.
    static void destroyInstance();
    // The version of the engine underneath, as it reports it; no machine needs to run.
    static const char* getEngineVersion();

    bool init();
    bool start();
    void cleanup();

    void addBeforeInitHook(const Hook& hook) { _beforeInitHooks.push_back(hook); }
    void addAfterInitHook(const Hook& hook) { _afterInitHooks.push_back(hook); }
    void addBeforeCleanupHook(const Hook& hook) { _beforeCleanupHooks.push_back(hook); }
    void addAfterCleanupHook(const Hook& hook) { _afterCleanupHooks.push_back(hook); }
    void addRegisterCallback(RegisterCallback cb) { _registerCallbacks.push_back(cb); }

    Object* getGlobalObject() const { return _globalObject; }
    bool isValid() const { return _isValid; }
    bool isInCleanup() const { return _isInCleanup; }
    bool isGarbageCollecting() const { return _isGarbageCollecting; }
    void setGarbageCollecting(bool collecting) { _isGarbageCollecting = collecting; }
    // Every class registration and failed call invokes it; there is nothing to clear.
    void clearException() {}

    // A negative length means a NUL-terminated text; rval and fileName may be null.
    bool evalString(const char* script, ssize_t length = -1, Value* rval = nullptr, const char* fileName = nullptr);
    bool runScript(const std::string& path, Value* rval = nullptr);

    void setFileOperationDelegate(const FileOperationDelegate& delegate) { _fileOperationDelegate = delegate; }
    const FileOperationDelegate& getFileOperationDelegate() const { return _fileOperationDelegate; }

    void setExceptionCallback(const ExceptionCallback& cb) { _nativeExceptionCallback = cb; }
    void setJSExceptionCallback(const ExceptionCallback& cb) { _jsExceptionCallback = cb; }
    // Whether the game's scripts handle uncaught exceptions themselves.
    bool hasJSExceptionCallback() const { return static_cast<bool>(_jsExceptionCallback); }
    // Calls the native callback, then the script's, when set.
    void callExceptionCallbacks(const char* location, const char* message, const char* stack);

    void garbageCollect();

    std::chrono::steady_clock::time_point getStartTime() const { return _startTime; }
    // Milliseconds since the engine started, in steps of a microsecond; on the host's
    // virtual time exactly the virtual clock's, which moves in exact steps.
    double getElapsedMilliseconds() const;
    uint32_t getVMId() const { return _vmId; }
    v8::Isolate* getIsolate() const { return _isolate; }
    // The carrier class of native pointers on objects without internal fields.
    static Class* getPrivateDataClass() { return _privateDataClass; }

    // The guard that keeps a failing __errorHandler from reporting itself forever.
    bool isErrorHandlerWorking() const { return _isErrorHandlerWorking; }
    void setErrorHandlerWorking(bool working) { _isErrorHandlerWorking = working; }

private:
    struct Ended {};

    ScriptEngine();
    explicit ScriptEngine(Ended);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    static void runHooks(std::vector<Hook>* hooks);
    void createIsolate();
    void createGlobalObject();
    void defineGlobalFunctions();
    void createPrivateDataClass();
    void collectWithoutScript();

    static ScriptEngine* _instance;
    static bool _hasEnded;
    static Class* _privateDataClass;

    std::chrono::steady_clock::time_point _startTime;
    double _startMilliseconds = 0.0;
    std::vector<RegisterCallback> _registerCallbacks;
    std::vector<Hook> _beforeInitHooks;
    std::vector<Hook> _afterInitHooks;
    std::vector<Hook> _beforeCleanupHooks;
    std::vector<Hook> _afterCleanupHooks;
    v8::Global<v8::Context> _context;
    std::unique_ptr<v8::Platform> _platform;
    v8::Isolate* _isolate = nullptr;
    v8::ArrayBuffer::Allocator* _allocator = nullptr;
    Object* _globalObject = nullptr;
    Value _gcFunctionValue;
    Object* _gcFunction = nullptr;
    FileOperationDelegate _fileOperationDelegate;
    ExceptionCallback _nativeExceptionCallback;
    ExceptionCallback _jsExceptionCallback;
    std::thread::id _engineThread;
    bool _hasEngineThread = false;
    uint32_t _vmId = 0;
    bool _isValid = false;
    bool _isGarbageCollecting = false;
    bool _isInCleanup = false;
    bool _isErrorHandlerWorking = false;
};

}  // namespace se
