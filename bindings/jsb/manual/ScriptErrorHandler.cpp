/*
 * Lets script install one function that hears of uncaught exceptions. onError checks its argument
 * and passes it to the single InstalledHandler, which keeps the function alive and gives the
 * engine a callback that calls it. Installing again or cleaning up the engine goes through
 * release, which undoes the previous installation.
 */
#include "bindings/jsb/manual/ScriptErrorHandler.h"

#include "bindings/jsb/manual/EngineModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace {

// The handler's function object: one reference, and a root unless script ties it to the
// native-backed object it was installed through.
class InstalledHandler {
public:
    // The old handler is let go first, because the fields below can describe only one.
    void install(se::Object* function, se::State& s) {
        release();
        function->incRef();
        _function = function;
        // Remembered so that release unroots only what was rooted here.
        _rooted = s.nativeThisObject() == nullptr;
        if (_rooted) {
            function->root();
        } else {
            s.thisObject()->registerNativeRef(function);
        }
        se::ScriptEngine::getInstance()->setJSExceptionCallback(
            [function](const char* location, const char* message, const char* stack) {
                // Held for the call: the handler may install another, releasing this one.
                se::Object* handler = function;
                handler->incRef();
                se::ValueArray args(3);
                setText(location, &args[0]);
                setText(message, &args[1]);
                setText(stack, &args[2]);
                handler->call(args, nullptr);
                handler->decRef();
            });
    }

    void release() {
        // Makes release harmless when nothing is installed, as on the first install or at a
        // cleanup without a handler.
        if (_function == nullptr) return;
        se::ScriptEngine::getInstance()->setJSExceptionCallback(nullptr);
        if (_rooted) _function->unroot();
        _function->decRef();
        _function = nullptr;
    }

private:
    static void setText(const char* text, se::Value* out) {
        // A missing text reaches the handler as null, distinct from an empty string.
        if (text == nullptr) {
            out->setNull();
        } else {
            out->setString(text);
        }
    }

    se::Object* _function = nullptr;
    bool _rooted = false;
};

InstalledHandler& installedHandler() {
    static auto* handler = new InstalledHandler();
    return *handler;
}

bool js_se_setExceptionCallback(se::State& s) {
    const auto& args = s.args();
    // A refused argument leaves the installed handler in place. The message gives the count even
    // when the type is at fault: onError(5) reports 1 provided.
    if (args.size() != 1 || !args[0].isObject() || !args[0].toObject()->isFunction()) {
        SE_REPORT_ERROR("expect 1 arguments of Function type, %d provided", static_cast<int>(args.size()));
        return false;
    }
    installedHandler().install(args[0].toObject(), s);
    return true;
}
SE_BIND_FUNC(js_se_setExceptionCallback)

}  // namespace

void registerScriptErrorHandler(se::Object* jsb) {
    jsb->defineFunction("onError", _SE(js_se_setExceptionCallback));
    // The root and the reference have to be given back while the engine still exists.
    se::ScriptEngine::getInstance()->addBeforeCleanupHook([] { installedHandler().release(); });
}
