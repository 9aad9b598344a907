#include "host/app/RunLoop.h"

#include <algorithm>

namespace kite {
namespace host {

RunLoop& RunLoop::getMain() {
    // Never destroyed: blocks still queued at exit must not run their destructors after
    // the objects they hold on to are gone.
    static RunLoop* mainLoop = new RunLoop();
    return *mainLoop;
}

RunLoop::RunLoop() = default;

void RunLoop::post(Block block) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _queue.push_back(std::move(block));
        _hasBlocks.store(true, std::memory_order_release);
    }
    _queueSignal.notify_one();
}

void RunLoop::postAfterNextRefresh(Block block) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _afterRefreshBlocks.push_back(std::move(block));
}

void RunLoop::queueAfterRefreshBlocks() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_afterRefreshBlocks.empty()) return;
        for (Block& block : _afterRefreshBlocks) _queue.push_back(std::move(block));
        _afterRefreshBlocks.clear();
        _hasBlocks.store(true, std::memory_order_release);
    }
    _queueSignal.notify_one();
}

void RunLoop::setRefreshRate(int framesPerSecond) {
    _refreshRate = std::max(0, framesPerSecond);
    _nextRefresh = Clock::time_point{};
}

void RunLoop::addRefreshTarget(const std::shared_ptr<RefreshTarget>& target) {
    removeRefreshTarget(target.get());
    _targets.push_back(target);
}

void RunLoop::removeRefreshTarget(const RefreshTarget* target) {
    _targets.erase(std::remove_if(_targets.begin(), _targets.end(),
                                  [target](const std::weak_ptr<RefreshTarget>& held) {
                                      auto alive = held.lock();
                                      return !alive || alive.get() == target;
                                  }),
                   _targets.end());
}

void RunLoop::addBeforeRefreshHook(RefreshHook hook) { _beforeRefreshHooks.push_back(std::move(hook)); }

void RunLoop::addAfterRefreshHook(RefreshHook hook) { _afterRefreshHooks.push_back(std::move(hook)); }

void RunLoop::addTurnHook(Block hook) { _turnHooks.push_back(std::move(hook)); }

void RunLoop::run() {
    _stopped = false;
    while (!_stopped) runOnce(true);
}

void RunLoop::stop() {
    _stopped = true;
    _queueSignal.notify_one();
}

void RunLoop::runOnce(bool wait) {
    for (size_t i = 0; i < _turnHooks.size() && !_stopped; ++i) _turnHooks[i]();
    if (_stopped) return;
    const bool ranBlocks = runQueuedBlocks();
    if (_stopped) return;
    const Clock::time_point now = Clock::now();
    if (_refreshRate == 0 || now >= _nextRefresh) {
        refresh();
        return;
    }
    if (wait && !ranBlocks) waitForWork(_nextRefresh);
}

void RunLoop::drainQueue() {
    while (runQueuedBlocks() && !_stopped) {
    }
}

bool RunLoop::runQueuedBlocks() {
    _turnCount.fetch_add(1, std::memory_order_relaxed);
    // A block being posted right now is run by the next turn, as one posted just after this one would be.
    if (!_hasBlocks.load(std::memory_order_acquire)) return false;
    std::vector<Block> blocks;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        blocks.swap(_queue);
        _hasBlocks.store(false, std::memory_order_relaxed);
    }
    // A block posted by one of these waits for the next turn, as on the main queue.
    for (Block& block : blocks) {
        if (_stopped) break;
        block();
    }
    return !blocks.empty();
}

void RunLoop::refresh() {
    const Clock::time_point now = Clock::now();
    if (_refreshRate > 0) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / _refreshRate));
        // A late turn does not try to catch up on the refreshes it missed.
        _nextRefresh = std::max(_nextRefresh + period, now);
        if (_nextRefresh == now) _nextRefresh = now + period;
    }
    const uint64_t index = _refreshCount;
    for (size_t i = 0; i < _beforeRefreshHooks.size() && !_stopped; ++i) _beforeRefreshHooks[i](index);
    // Targets may add or invalidate display links while they are told, so a copy is walked
    // and each one is held for the length of its call.
    std::vector<std::weak_ptr<RefreshTarget>> targets = _targets;
    for (const auto& held : targets) {
        if (_stopped) break;
        std::shared_ptr<RefreshTarget> target = held.lock();
        const bool stillAdded = target && std::any_of(_targets.begin(), _targets.end(), [&](const auto& t) {
                                    return t.lock() == target;
                                });
        if (stillAdded) target->onRefresh(*this, now);
    }
    ++_refreshCount;
    for (size_t i = 0; i < _afterRefreshHooks.size() && !_stopped; ++i) _afterRefreshHooks[i](index);
    queueAfterRefreshBlocks();
}

void RunLoop::waitForWork(Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(_queueMutex);
    _queueSignal.wait_until(lock, deadline, [this] { return !_queue.empty() || _stopped; });
}

}  // namespace host
}  // namespace kite
