#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "scripting/jswrapper/ScriptInterrupt.h"

namespace kite {
namespace player {

// The wall-clock limit of a run (--timeout). A script stuck in an endless loop never
// gives the main loop back, so a frame limit cannot end it: a thread of its own waits
// out the limit, has the script's thread print where the script is and stops the script
// there, then keeps stopping script until the application has ended.
class RunTimeout {
public:
    RunTimeout() = default;
    ~RunTimeout();
    RunTimeout(const RunTimeout&) = delete;
    RunTimeout& operator=(const RunTimeout&) = delete;

    // Starts the clock; the engine must not be running yet.
    void start(double seconds);
    // Whether some run of this process outlived its limit.
    static bool hasExpired() { return _expired.load(); }

private:
    void watch();
    void followEngine();
    static void printStack(const std::string& stack, void* data);

    static std::atomic<bool> _expired;

    double _seconds = 0;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    // Guarded by _mutex: the machine while it can run script, empty otherwise.
    se::ScriptInterrupt _script;
    bool _stopping = false;
};

}  // namespace player
}  // namespace kite
