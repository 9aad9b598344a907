#include "runtime-src/Classes/AppDelegate.h"

#include <cstring>
#include <string>

#include "audio/AudioEngine.h"
#include "foundation/Log.h"
#include "host/app/RunOutcome.h"
#include "platform/EventDispatcher.h"
#include "renderer/core/ForwardRenderer.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"

namespace {

std::string& scriptKey() {
    static std::string key;
    return key;
}

// A promise event other than an unhandled rejection retracts or follows up on one and is
// no failure of its own.
bool isFailureReport(const char* location, const char* message) {
    if (location != nullptr && *location != '\0') return true;
    return message != nullptr && std::strcmp(message, "unhandledRejectedPromise") == 0;
}

}  // namespace

void AppDelegate::setScriptKey(const std::string& key) { scriptKey() = key; }

const std::string& AppDelegate::getScriptKey() { return scriptKey(); }

// Cameras without a target of their own draw at the view's size, which changes with
// every resize and rotation: the renderer asks for it at each frame.
AppDelegate::AppDelegate(int32_t width, int32_t height) : kite::Application("Kite Game", width, height) {
    kite::renderer::ForwardRenderer::setViewSizeSource([this] { return getViewSize(); });
}

// Sounds end before the script engine goes: their callbacks must not outlive it, and the
// sound device is closed cleanly (a wave writer finishes its file).
AppDelegate::~AppDelegate() {
    kite::AudioEngine::end();
    kite::renderer::ForwardRenderer::setViewSizeSource(nullptr);
}

bool AppDelegate::applicationDidFinishLaunching() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    jsb_set_script_decrypt_key(scriptKey());
    jsb_init_file_operation_delegate();
    engine->setExceptionCallback(reportException);
    jsb_register_all_modules();
    engine->start();
    {
        se::AutoHandleScope scope;
        const bool builtinRan = runStartScript(kBuiltinScript);
        const bool mainRan = runStartScript(kMainScript);
        if (builtinRan && mainRan) kite::host::RunOutcome::getShared().noteScriptsStarted();
    }
    engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
    return true;
}

bool AppDelegate::runStartScript(const char* path) {
    if (jsb_run_script_file(path)) return true;
    // The game goes on as the device would, with nothing on screen; a host that has to
    // tell success from failure hears of it.
    kite::host::RunOutcome::getShared().report(kite::host::RunOutcome::Failure::ScriptsDidNotStart,
                                               std::string(path) + " did not run");
    return false;
}

void AppDelegate::reportException(const char* location, const char* message, const char* stack) {
    kite::log("\nUncaught Exception:\n - location :  %s\n - msg : %s\n - detail : \n      %s\n", location, message,
              stack);
    if (se::ScriptEngine::getInstance()->hasJSExceptionCallback() || !isFailureReport(location, message)) return;
    kite::host::RunOutcome::getShared().report(kite::host::RunOutcome::Failure::UncaughtException,
                                               std::string(message != nullptr ? message : ""));
}

void AppDelegate::onPause() { kite::EventDispatcher::dispatchOnPauseEvent(); }

void AppDelegate::onResume() { kite::EventDispatcher::dispatchOnResumeEvent(); }
