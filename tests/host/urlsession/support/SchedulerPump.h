#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/Scheduler.h"

namespace kite {
namespace testing {

// Plays the main loop for transfer tests: runs the scheduler's posted functions until a
// condition holds, for at most ten seconds.
class SchedulerPump {
public:
    SchedulerPump() : _scheduler(std::make_shared<Scheduler>()) {}

    const std::shared_ptr<Scheduler>& scheduler() const { return _scheduler; }

    bool until(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            _scheduler->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Runs what is posted now, and what that posts in turn, a few rounds.
    void settle() {
        for (int round = 0; round < 5; ++round) _scheduler->update(0.01f);
    }

private:
    std::shared_ptr<Scheduler> _scheduler;
};

}  // namespace testing
}  // namespace kite
