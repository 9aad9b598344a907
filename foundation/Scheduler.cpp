/*
 * Runs timers grouped by target in a uthash table, and functions queued for the main thread.
 * schedule finds or adds the target's entry and appends a timer to its array; update walks the
 * table and passes dt to the timers of unpaused targets, then runs the queued functions. Removal
 * by key, timer or target takes timers out of the array and ends in dropEntryIfEmpty, which frees
 * an empty entry unless update is standing on it. The table has no lock, so those calls belong on
 * one thread; the mutex guards the pending queue alone.
 */
#include "foundation/Scheduler.h"

#include <cstdlib>
#include <utility>

#include <uthash.h>

#include "foundation/RefArray.h"

namespace kite {

// One per target: its timers (retained) and the state update needs to survive
// unscheduling from inside a callback. Zero-filled on creation.
struct TimerTargetEntry {
    RefArray* timers;
    void* target;
    int64_t timerIndex;
    // Set just while its update runs, null otherwise. While it is set, the salvaged flag below
    // means one extra retain is held on it.
    TimerTargetCallback* currentTimer;
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

namespace {
constexpr int64_t kTimersPerNewTarget = 10;
constexpr size_t kReservedPendingFunctions = 30;

TimerTargetCallback* timerAt(const TimerTargetEntry* entry, int64_t index) {
    return static_cast<TimerTargetCallback*>(entry->timers->items[index]);
}
}  // namespace

Scheduler::Scheduler() { _pendingFunctions.reserve(kReservedPendingFunctions); }

Scheduler::~Scheduler() { unscheduleAll(); }

bool Scheduler::isCurrentTimerSalvaged() const {
    return _currentTarget != nullptr && _currentTarget->currentTimerSalvaged;
}

TimerTargetEntry* Scheduler::findEntry(void* target) const {
    TimerTargetEntry* entry = nullptr;
    HASH_FIND_PTR(_timerTable, &target, entry);
    return entry;
}

// `paused` counts just for a new entry: a target already in the table keeps its own state. Null
// when memory runs out.
TimerTargetEntry* Scheduler::findOrAddEntry(void* target, bool paused) {
    TimerTargetEntry* entry = findEntry(target);
    if (entry != nullptr) return entry;
    entry = static_cast<TimerTargetEntry*>(calloc(1, sizeof(TimerTargetEntry)));
    if (entry == nullptr) return nullptr;
    entry->target = target;
    entry->paused = paused;
    HASH_ADD_PTR(_timerTable, target, entry);
    return entry;
}

TimerTargetCallback* Scheduler::findTimerByKey(TimerTargetEntry* entry, const std::string& key, int64_t* index) {
    if (entry->timers == nullptr) return nullptr;
    for (int64_t i = 0; i < entry->timers->count; ++i) {
        TimerTargetCallback* timer = timerAt(entry, i);
        if (timer != nullptr && timer->getKey() == key) {
            if (index != nullptr) *index = i;
            return timer;
        }
    }
    return nullptr;
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, uint32_t repeat, float delay,
                         bool paused, const std::string& key) {
    TimerTargetEntry* entry = findOrAddEntry(target, paused);
    if (entry == nullptr) return;
    if (entry->timers == nullptr) {
        entry->timers = createRefArray(kTimersPerNewTarget);
        if (entry->timers == nullptr) return;
    } else {
        TimerTargetCallback* existing = findTimerByKey(entry, key, nullptr);
        if (existing != nullptr) {
            existing->setInterval(interval);
            return;
        }
        // Room is made before the timer exists, so a failure here leaves nothing to undo.
        if (!reserveRefArray(entry->timers, 1)) return;
    }
    auto* timer = new TimerTargetCallback(this, callback, target, key, interval, repeat, delay);
    appendToRefArray(entry->timers, timer);
    // Gives up the creator's reference; the array's own retain now keeps the timer.
    timer->release();
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

// May free the entry through dropEntryIfEmpty, so callers leave it alone afterwards. With timer 2
// running, removing slot 0 shifts that timer to slot 1; the index drops to 1 and the loop goes on
// at 2, the former slot 3.
void Scheduler::removeTimerAt(TimerTargetEntry* entry, int64_t index) {
    TimerTargetCallback* timer = timerAt(entry, index);
    // The running timer is kept alive until its update returns.
    if (timer == entry->currentTimer && !entry->currentTimerSalvaged) {
        timer->retain();
        entry->currentTimerSalvaged = true;
    }
    removeFromRefArrayAt(entry->timers, index, true);
    // Keeps update's loop from skipping the timer that moved into this slot.
    if (entry->timerIndex >= index) --entry->timerIndex;
    dropEntryIfEmpty(entry);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    // A null target or an empty key is ignored here, though schedule takes both; unscheduleAll
    // still clears such timers.
    if (target == nullptr || key.empty()) return;
    TimerTargetEntry* entry = findEntry(target);
    if (entry == nullptr) return;
    int64_t index = 0;
    if (findTimerByKey(entry, key, &index) == nullptr) return;
    removeTimerAt(entry, index);
}

void Scheduler::unscheduleTimer(TimerTargetCallback* timer) {
    TimerTargetEntry* entry = findEntry(timer->getTarget());
    if (entry == nullptr || entry->timers == nullptr) return;
    int64_t index = entry->timers->indexOf(timer);
    if (index >= 0) removeTimerAt(entry, index);
}

void Scheduler::removeAllTimers(TimerTargetEntry* entry) {
    if (entry->timers != nullptr) {
        // A running timer that already left the array was retained on its way out; a second retain
        // would leak it, as updateTimersOf releases once.
        if (entry->currentTimer != nullptr && !entry->currentTimerSalvaged &&
            refArrayContains(entry->timers, entry->currentTimer)) {
            entry->currentTimer->retain();
            entry->currentTimerSalvaged = true;
        }
        removeAllFromRefArray(entry->timers);
    }
    dropEntryIfEmpty(entry);
}

void Scheduler::unscheduleTarget(void* target) {
    if (target == nullptr) return;
    TimerTargetEntry* entry = findEntry(target);
    if (entry != nullptr) removeAllTimers(entry);
}

void Scheduler::unscheduleAll() {
    // Walks entries rather than targets, so a timer scheduled on a null target goes too.
    for (TimerTargetEntry* entry = _timerTable; entry != nullptr;) {
        auto* next = static_cast<TimerTargetEntry*>(entry->hh.next);
        removeAllTimers(entry);
        entry = next;
    }
}

// update still reads the current entry's array and next link after a callback returns, so that
// entry is marked here and freed by update; others go at once.
void Scheduler::dropEntryIfEmpty(TimerTargetEntry* entry) {
    if (entry->timers != nullptr && entry->timers->count > 0) return;
    if (entry == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        removeEntry(entry);
    }
}

void Scheduler::removeEntry(TimerTargetEntry* entry) {
    freeRefArray(&entry->timers);
    HASH_DEL(_timerTable, entry);
    free(entry);
}

void Scheduler::updateTimersOf(TimerTargetEntry* entry, float dt) {
    // The count is read again each round, so a timer that a callback appends to this target can
    // get its first update in this same pass.
    for (entry->timerIndex = 0; entry->timerIndex < entry->timers->count; ++entry->timerIndex) {
        entry->currentTimer = timerAt(entry, entry->timerIndex);
        entry->currentTimerSalvaged = false;
        entry->currentTimer->update(dt);
        // Balances the retain made on removal; the timer may be destroyed here, once its callback
        // is done.
        if (entry->currentTimerSalvaged) entry->currentTimer->release();
        entry->currentTimer = nullptr;
    }
    entry->currentTimerSalvaged = false;
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    for (TimerTargetEntry* entry = _timerTable; entry != nullptr;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;
        if (!entry->paused && entry->timers != nullptr && entry->timers->count > 0) updateTimersOf(entry, dt);
        // Taken after the callbacks, which may have freed or added entries, and before removeEntry
        // frees this one.
        entry = static_cast<TimerTargetEntry*>(entry->hh.next);
        // The count is checked again: a callback may empty its target and then schedule on it
        // anew, and the entry must stay.
        if (_currentTargetSalvaged && (_currentTarget->timers == nullptr || _currentTarget->timers->count == 0)) {
            removeEntry(_currentTarget);
        }
    }
    _updateHashLocked = false;
    // Cleared before the queued functions run, so an entry they leave empty is freed at once
    // instead of marked.
    _currentTarget = nullptr;
    _currentTargetSalvaged = false;
    runPendingFunctions();
}

void Scheduler::runPendingFunctions() {
    std::vector<PendingFunction> functions;
    {
        std::lock_guard<std::mutex> lock(_pendingMutex);
        if (_pendingFunctions.empty()) return;
        // Copied rather than swapped, so the queue keeps its reserved capacity.
        functions = _pendingFunctions;
        _pendingFunctions.clear();
    }
    // Run outside the lock, so a function may post another; that one waits for the next update.
    for (const PendingFunction& pending : functions) pending.function();
}

void Scheduler::performInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_pendingMutex);
    _pendingFunctions.push_back(PendingFunction{std::move(function), false});
}

void Scheduler::deliverInMainThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_pendingMutex);
    _pendingFunctions.push_back(PendingFunction{std::move(function), true});
}

// A queue of performed A, delivered B and performed C is left with B alone. A batch that
// runPendingFunctions has already copied still runs.
void Scheduler::removeAllPendingFunctions() {
    std::vector<PendingFunction> dropped;
    {
        std::lock_guard<std::mutex> lock(_pendingMutex);
        std::vector<PendingFunction> kept;
        for (PendingFunction& pending : _pendingFunctions) {
            (pending.keptOnRemoval ? kept : dropped).push_back(std::move(pending));
        }
        _pendingFunctions.clear();
        for (PendingFunction& pending : kept) _pendingFunctions.push_back(std::move(pending));
    }
    // The dropped functions go here, outside the lock: what one holds may post again as it goes.
}

}  // namespace kite
