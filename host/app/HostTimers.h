#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace kite {
namespace host {

// Timers and animation ends on the host clock (SystemClock), run on the main thread:
// every turn of the main run loop fires what is due, and a test or a virtual-time run
// moves the clock on with advance, which fires each timer at its own time, in order.
class HostTimers {
public:
    using Block = std::function<void()>;
    using TimerId = uint64_t;

    static HostTimers& getMain();

    // Fires once after the delay, then every interval when the interval is above 0.
    TimerId schedule(double delaySeconds, Block block, double intervalSeconds = 0.0);
    void cancel(TimerId id);
    bool isScheduled(TimerId id) const;
    size_t getPendingCount() const;

    // Fires every timer due at the clock's current time, earliest first.
    void fireDue();
    // Moves the clock on by the seconds, firing what falls due on the way at its time.
    void advance(double seconds);
    // Drops every timer (between tests).
    void reset();

private:
    struct Entry {
        TimerId id;
        double interval;
        Block block;
    };
    bool fireNextDueBy(double time);

    mutable std::mutex _mutex;
    // Keyed by fire time, then by order of scheduling, so equal times keep their order.
    std::map<std::pair<double, uint64_t>, Entry> _timers;
    uint64_t _nextId = 1;
    bool _hookInstalled = false;
};

}  // namespace host
}  // namespace kite
