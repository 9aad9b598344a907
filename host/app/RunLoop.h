#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kite {
namespace host {

class RefreshTarget;

// The main thread's run loop: the main queue of posted blocks and the screen's refresh
// ticks. One turn first runs the blocks that were posted before it began, then, when a
// refresh is due, tells every refresh target (the display links). A refresh rate of 0
// means the screen refreshes back to back, which lets headless runs go as fast as the
// frames can be made.
class RunLoop {
public:
    using Clock = std::chrono::steady_clock;
    using Block = std::function<void()>;
    // Called around every refresh with the refresh's index (0 for the first).
    using RefreshHook = std::function<void(uint64_t)>;

    static RunLoop& getMain();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Any thread: appends a block to the main queue and wakes the loop.
    void post(Block block);
    // Any thread: the block joins the main queue once the next refresh has been told, so
    // that work spread over frames waits for a frame instead of spinning the loop.
    void postAfterNextRefresh(Block block);

    void setRefreshRate(int framesPerSecond);
    int getRefreshRate() const { return _refreshRate; }
    uint64_t getRefreshCount() const { return _refreshCount; }
    // Any thread: goes up each time the main queue's blocks are run, so that work can tell
    // whether it is still in the same turn (a sender batching what one turn sends).
    uint64_t getTurnCount() const { return _turnCount.load(std::memory_order_relaxed); }

    // Targets are held weakly: a target that goes away is simply no longer told.
    void addRefreshTarget(const std::shared_ptr<RefreshTarget>& target);
    void removeRefreshTarget(const RefreshTarget* target);

    // Hooks run before and after the targets of each refresh, in the order added.
    void addBeforeRefreshHook(RefreshHook hook);
    void addAfterRefreshHook(RefreshHook hook);
    // Runs on every turn, before the queue (the window's event pump lives here).
    void addTurnHook(Block hook);

    // Turns until stop is called; stop may be called from a block or a hook.
    void run();
    void stop();
    bool isStopped() const { return _stopped; }
    // A stopped loop turns again (a relaunch after termination, as tests do).
    void resume() { _stopped = false; }
    // One turn; waits for the next refresh when nothing else is to be done and wait is set.
    void runOnce(bool wait);
    // Runs the blocks posted so far (and those they post), without a refresh.
    void drainQueue();

private:
    bool runQueuedBlocks();
    void refresh();
    void queueAfterRefreshBlocks();
    void waitForWork(Clock::time_point deadline);

    std::mutex _queueMutex;
    std::condition_variable _queueSignal;
    std::vector<Block> _queue;
    // Set with the queue's lock held whenever it holds blocks: a turn with nothing posted
    // looks here instead of taking the lock that posting threads need.
    std::atomic<bool> _hasBlocks{false};
    std::vector<Block> _afterRefreshBlocks;  // guarded by the queue's lock

    std::vector<std::weak_ptr<RefreshTarget>> _targets;
    std::vector<RefreshHook> _beforeRefreshHooks;
    std::vector<RefreshHook> _afterRefreshHooks;
    std::vector<Block> _turnHooks;

    int _refreshRate = 60;
    uint64_t _refreshCount = 0;
    std::atomic<uint64_t> _turnCount{0};
    Clock::time_point _nextRefresh{};
    bool _stopped = false;
};

// What a display link is to the run loop.
class RefreshTarget {
public:
    virtual ~RefreshTarget() = default;
    virtual void onRefresh(RunLoop& loop, RunLoop::Clock::time_point when) = 0;
};

}  // namespace host
}  // namespace kite
