#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/TimerTargetCallback.h"

namespace kite {

struct TimerTargetEntry;

// Timers keyed by a target pointer and a name, run by update once per frame on the main
// thread, and the queue through which any thread hands a function to the main thread.
class Scheduler {
public:
    static constexpr uint32_t REPEAT_FOREVER = Timer::REPEAT_FOREVER;

    Scheduler();
    // Unschedules every target; functions still queued are dropped unrun.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the callback repeat + 1 times, the first after `delay` seconds, then every
    // `interval` seconds (every update for an interval of 0). Scheduling a key the target
    // already has only changes that timer's interval.
    void schedule(const SchedulerFunc& callback, void* target, float interval, uint32_t repeat, float delay,
                  bool paused, const std::string& key);
    // Repeats forever, without delay.
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);

    // Safe from inside the timer's own callback: it finishes its callback and is released after.
    void unschedule(const std::string& key, void* target);
    void unscheduleTarget(void* target);
    void unscheduleAll();
    // Takes one timer off its target, whatever its key.
    void unscheduleTimer(TimerTargetCallback* timer);

    // dt in seconds since the previous update. Runs the timers, then the functions posted
    // before this update began.
    void update(float dt);

    // Any thread.
    void performInMainThread(std::function<void()> function);
    // Any thread. Like performInMainThread, but removeAllPendingFunctions keeps it: for the
    // drain of a queue that hands what it holds to whoever is still there to take it, and
    // that nothing would post again once its last item is in (a URL session's inbox).
    void deliverInMainThread(std::function<void()> function);
    // Any thread. Drops what performInMainThread posted; what deliverInMainThread posted stays.
    void removeAllPendingFunctions();

    // Read by the running timer: whether it or its whole target left during its callback.
    bool isCurrentTargetSalvaged() const { return _currentTargetSalvaged; }
    bool isCurrentTimerSalvaged() const;

private:
    TimerTargetEntry* findEntry(void* target) const;
    TimerTargetEntry* findOrAddEntry(void* target, bool paused);
    static TimerTargetCallback* findTimerByKey(TimerTargetEntry* entry, const std::string& key, int64_t* index);
    void removeTimerAt(TimerTargetEntry* entry, int64_t index);
    void removeAllTimers(TimerTargetEntry* entry);
    // Removes an entry left without timers, or marks it when update is walking it.
    void dropEntryIfEmpty(TimerTargetEntry* entry);
    void removeEntry(TimerTargetEntry* entry);
    void updateTimersOf(TimerTargetEntry* entry, float dt);
    void runPendingFunctions();

    TimerTargetEntry* _timerTable = nullptr;
    TimerTargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;
    struct PendingFunction {
        std::function<void()> function;
        bool keptOnRemoval = false;
    };

    std::vector<PendingFunction> _pendingFunctions;
    std::mutex _pendingMutex;
};

}  // namespace kite
