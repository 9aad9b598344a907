#include "foundation/TimerTargetCallback.h"

#include "foundation/Scheduler.h"

namespace kite {

TimerTargetCallback::TimerTargetCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target,
                                         const std::string& key, float interval, uint32_t repeat, float delay)
    : _target(target), _callback(callback), _key(key) {
    setupTimer(scheduler, interval, repeat, delay);
}

void TimerTargetCallback::trigger(float timeValue) {
    if (_callback) _callback(timeValue);
}

// Removed by identity: unschedule ignores an empty key or a null target, and a finished
// timer that could not leave would fire again at every update.
void TimerTargetCallback::cancel() { _scheduler->unscheduleTimer(this); }

}  // namespace kite
