#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/CustomEvent.h"
#include "platform/TouchEvent.h"

namespace kite {

// Carries the platform's events into script, and named native events to the native
// listeners of that name. The script side is a call of a function looked up by name:
// the global gameTick every frame, the touch, resize, orientation, pause and resume
// callbacks of the jsb object otherwise. All state is class-wide; main thread only.
class EventDispatcher {
public:
    using CustomEventListener = std::function<void(const CustomEvent&)>;

    static constexpr const char* EVENT_ON_PAUSE = "event_on_pause";
    static constexpr const char* EVENT_ON_RESUME = "event_on_resume";
    // After every frame's call of gameTick (also when script defines none): what script
    // changed during the frame is handed on here once.
    static constexpr const char* EVENT_AFTER_TICK = "event_after_tick";

    // Makes the script engine's next cleanup release the cached script objects.
    static void init();
    static void destroy();

    static void dispatchTouchEvent(const TouchEvent& touchEvent);
    static void dispatchTickEvent(float dt);
    static void dispatchResizeEvent(int32_t width, int32_t height);
    static void dispatchOrientationChangeEvent(int32_t rotation);
    static void dispatchOnPauseEvent();
    static void dispatchOnResumeEvent();
    static void dispatchCustomEvent(const CustomEvent& event);

    // Ids start at 1 and grow by one per listener, across all names; never 0.
    static uint32_t addCustomEventListener(const std::string& eventName, const CustomEventListener& listener);
    static void removeCustomEventListener(const std::string& eventName, uint32_t listenerId);
    static size_t getCustomEventListenerCount(const std::string& eventName);

private:
    static void dispatchLifecycleEvent(const char* nativeName, const char* scriptName);
};

}  // namespace kite
