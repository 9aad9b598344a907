/*
 * Writes the application's life-cycle calls and the engine's pause and resume events to the log
 * through logCall. The constructor adds one method for each selector, so the calls arrive by name.
 * The two engine listeners are added only when the launch call comes in, and the destructor
 * removes them.
 */
#include "app/player/LifecycleLogService.h"

#include "foundation/Log.h"
#include "host/runtime/ClassRegistry.h"
#include "platform/EventDispatcher.h"
#include "shell/SDKWrapper.h"

namespace kite {
namespace player {

void LifecycleLogService::registerClass() {
    host::ClassRegistry::getInstance().registerClass(kClassName).setInstanceType<LifecycleLogService>();
}

LifecycleLogService::LifecycleLogService() : RuntimeObject(kClassName) {
    addMethod(SDKWrapper::kDidFinishLaunching, &LifecycleLogService::didFinishLaunching);
    // These selectors share one handler shape; the launch selector stands apart because it takes
    // two arguments and adds the listeners. The lambda keeps the selector pointer itself, so the
    // text must outlive this object.
    for (const char* selector : {SDKWrapper::kDidBecomeActive, SDKWrapper::kWillResignActive,
                                 SDKWrapper::kDidEnterBackground, SDKWrapper::kWillEnterForeground,
                                 SDKWrapper::kWillTerminate}) {
        addMethod(selector, std::function<void(host::RuntimeValue)>(
                                [this, selector](const host::RuntimeValue&) { logCall(selector); }));
    }
}

LifecycleLogService::~LifecycleLogService() {
    // Both listeners hold this, so they must not outlast the object.
    EventDispatcher::removeCustomEventListener(EventDispatcher::EVENT_ON_PAUSE, _pauseListener);
    EventDispatcher::removeCustomEventListener(EventDispatcher::EVENT_ON_RESUME, _resumeListener);
}

void LifecycleLogService::didFinishLaunching(const host::RuntimeValue& application,
                                             const host::RuntimeValue& options) {
    logCall(SDKWrapper::kDidFinishLaunching);
    _pauseListener = EventDispatcher::addCustomEventListener(
        EventDispatcher::EVENT_ON_PAUSE, [this](const CustomEvent& event) { logCall(event.name.c_str()); });
    _resumeListener = EventDispatcher::addCustomEventListener(
        EventDispatcher::EVENT_ON_RESUME, [this](const CustomEvent& event) { logCall(event.name.c_str()); });
}

void LifecycleLogService::logCall(const char* selector) { kite::log("%s: %s", kClassName, selector); }

}  // namespace player
}  // namespace kite
