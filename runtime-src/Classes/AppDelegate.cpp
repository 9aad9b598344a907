#include "runtime-src/Classes/AppDelegate.h"

#include "audio/AudioEngine.h"
#include "foundation/Log.h"
#include "platform/EventDispatcher.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"

AppDelegate::AppDelegate(int32_t width, int32_t height) : kite::Application("Kite Game", width, height) {}

// Sounds end before the script engine goes: their callbacks must not outlive it, and the
// sound device is closed cleanly (a wave writer finishes its file).
AppDelegate::~AppDelegate() { kite::AudioEngine::end(); }

bool AppDelegate::applicationDidFinishLaunching() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    jsb_set_script_decrypt_key("");
    jsb_init_file_operation_delegate();
    engine->setExceptionCallback([](const char* location, const char* message, const char* stack) {
        kite::log("\nUncaught Exception:\n - location :  %s\n - msg : %s\n - detail : \n      %s\n", location, message,
                  stack);
    });
    jsb_register_all_modules();
    engine->start();
    {
        se::AutoHandleScope scope;
        jsb_run_script_file(kBuiltinScript);
        jsb_run_script_file(kMainScript);
    }
    engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
    return true;
}

void AppDelegate::onPause() { kite::EventDispatcher::dispatchOnPauseEvent(); }

void AppDelegate::onResume() { kite::EventDispatcher::dispatchOnResumeEvent(); }
