#pragma once

#include <cstdint>

#include "foundation/Ref.h"

namespace kite {

class Scheduler;

// A repeating clock owned by the scheduler. The first update after scheduling only
// starts the clock; later updates catch up, firing once per whole interval elapsed.
class Timer : public Ref {
public:
    // As a repeat count: run until unscheduled.
    static constexpr uint32_t REPEAT_FOREVER = 0xFFFFFFFEu;

    void update(float dt);
    virtual void trigger(float timeValue) = 0;
    virtual void cancel() = 0;

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    uint32_t getTimesExecuted() const { return _timesExecuted; }

protected:
    Timer() = default;
    void setupTimer(Scheduler* scheduler, float interval, uint32_t repeat, float delay);

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    uint32_t _timesExecuted = 0;
    uint32_t _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;

private:
    // Counts one firing; false when the timer is done, cancelled or taken off its target.
    bool countFiringAndContinue();
    bool isStillScheduled() const;
};

}  // namespace kite
