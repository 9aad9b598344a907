#include "host/app/HostTimers.h"

#include <algorithm>

#include "host/app/RunLoop.h"
#include "host/device/SystemClock.h"

namespace kite {
namespace host {

HostTimers& HostTimers::getMain() {
    // Never destroyed, like the run loop: views and other objects of the application that
    // static destructors or std::exit tear down still use it.
    static HostTimers* timers = new HostTimers();
    return *timers;
}

HostTimers::TimerId HostTimers::schedule(double delaySeconds, Block block, double intervalSeconds) {
    bool installHook = false;
    TimerId id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        id = _nextId++;
        _timers.emplace(std::make_pair(SystemClock::now() + std::max(0.0, delaySeconds), id),
                        Entry{id, intervalSeconds, std::move(block)});
        installHook = !_hookInstalled;
        _hookInstalled = true;
    }
    if (installHook) RunLoop::getMain().addTurnHook([] { HostTimers::getMain().fireDue(); });
    return id;
}

void HostTimers::cancel(TimerId id) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if (it->second.id == id) {
            _timers.erase(it);
            return;
        }
    }
}

bool HostTimers::isScheduled(TimerId id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& timer : _timers) {
        if (timer.second.id == id) return true;
    }
    return false;
}

size_t HostTimers::getPendingCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _timers.size();
}

bool HostTimers::fireNextDueBy(double time) {
    Block block;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_timers.empty() || _timers.begin()->first.first > time) return false;
        auto node = _timers.extract(_timers.begin());
        Entry& entry = node.mapped();
        if (entry.interval > 0.0) {
            // A repeating timer keeps its id and is rescheduled before it runs, so the
            // block may cancel it.
            _timers.emplace(std::make_pair(node.key().first + entry.interval, entry.id),
                            Entry{entry.id, entry.interval, entry.block});
        }
        block = std::move(entry.block);
    }
    if (block) block();
    return true;
}

void HostTimers::fireDue() {
    const double now = SystemClock::now();
    while (fireNextDueBy(now)) {
    }
}

void HostTimers::advance(double seconds) {
    const double target = SystemClock::now() + seconds;
    for (;;) {
        double nextTime;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_timers.empty() || _timers.begin()->first.first > target) break;
            nextTime = _timers.begin()->first.first;
        }
        const double now = SystemClock::now();
        if (nextTime > now) SystemClock::advance(nextTime - now);
        // The clock may have stopped a rounding short of the timer, which is due all the same.
        fireNextDueBy(std::max(nextTime, SystemClock::now()));
    }
    const double now = SystemClock::now();
    if (target > now) SystemClock::advance(target - now);
}

void HostTimers::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _timers.clear();
}

}  // namespace host
}  // namespace kite
