#pragma once

#include <functional>
#include <string>

#include "foundation/Timer.h"

namespace kite {

using SchedulerFunc = std::function<void(float)>;

// A timer that calls a function, identified by its target pointer and key.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target, const std::string& key,
                        float interval, uint32_t repeat, float delay);

    void trigger(float timeValue) override;
    // Takes this timer off its target.
    void cancel() override;

    void* getTarget() const { return _target; }
    const std::string& getKey() const { return _key; }

private:
    void* _target;
    SchedulerFunc _callback;
    std::string _key;
};

}  // namespace kite
