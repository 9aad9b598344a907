/*
 * Turns elapsed frame time into trigger calls. setupTimer arms the clock, update adds up the time
 * and fires, and after each firing countFiringAndContinue tells update whether it may go on.
 */
#include "foundation/Timer.h"

#include "foundation/Scheduler.h"

namespace kite {

void Timer::setupTimer(Scheduler* scheduler, float interval, uint32_t repeat, float delay) {
    _scheduler = scheduler;
    _elapsed = -1.0f;
    _interval = interval;
    _repeat = repeat;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _runForever = repeat == REPEAT_FOREVER;
    _timesExecuted = 0;
}

bool Timer::isStillScheduled() const {
    return !_scheduler->isCurrentTimerSalvaged() && !_scheduler->isCurrentTargetSalvaged();
}

bool Timer::countFiringAndContinue() {
    ++_timesExecuted;
    // The repeat count is the number of extra firings: with 2, the third trigger is the one that
    // cancels.
    if (!_runForever && _timesExecuted > _repeat) {
        cancel();
        return false;
    }
    return isStillScheduled();
}

void Timer::update(float dt) {
    if (_elapsed == -1.0f) {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;
    if (_useDelay) {
        if (_elapsed < _delay) return;
        trigger(_delay);
        _elapsed -= _delay;
        _useDelay = false;
        if (!countFiringAndContinue()) return;
    }
    // A zero interval fires once with everything elapsed. With an interval of 0.5 and 1.2 elapsed,
    // trigger runs twice and about 0.2 is carried over.
    float step = _interval > 0.0f ? _interval : _elapsed;
    while (_elapsed >= step) {
        trigger(step);
        float before = _elapsed;
        _elapsed -= step;
        if (!countFiringAndContinue()) return;
        if (_elapsed <= 0.0f) return;
        // An interval too small to change the elapsed time would otherwise never end.
        if (_elapsed == before) return;
    }
}

}  // namespace kite
