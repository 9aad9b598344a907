#include "audio/AudioWorkerPool.h"

#include <system_error>

#include "audio/AudioLog.h"

namespace kite {

AudioWorkerPool::AudioWorkerPool(int threadCount) {
    for (int i = 0; i < threadCount; ++i) {
        try {
            _workers.emplace_back(&AudioWorkerPool::threadLoop, this);
        } catch (const std::system_error& error) {
            // Out of threads or memory for their stacks: loading still works, only slower,
            // and ending the process over it would lose the game.
            audioLog('W', "AudioEngine", __LINE__, "audio worker thread %d of %d could not start: %s", i + 1,
                     threadCount, error.what());
        }
    }
}

AudioWorkerPool::~AudioWorkerPool() {
    std::deque<Task> dropped;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        dropped.swap(_taskQueue);
    }
    _taskCondition.notify_all();
    // Dropped before the joins, so whoever waits for a task learns now that it never
    // comes, not only after the tasks still running have ended.
    dropped.clear();
    for (std::thread& worker : _workers) worker.join();
}

void AudioWorkerPool::addTask(const Task& task) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _taskQueue.push_back(task);
    }
    _taskCondition.notify_one();
}

void AudioWorkerPool::threadLoop() {
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // The stop flag comes first: what is still queued at stop never runs.
            _taskCondition.wait(lock, [this] { return _stop || !_taskQueue.empty(); });
            if (_stop) return;
            task = std::move(_taskQueue.front());
            _taskQueue.pop_front();
        }
        task();
    }
}

}  // namespace kite
