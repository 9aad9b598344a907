#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kite {

// The threads that load and decode audio files. Tasks still queued when the pool is
// destroyed are dropped unrun: destroying them is how their owners learn of it.
class AudioWorkerPool {
public:
    using Task = std::function<void()>;

    // A thread that cannot start is logged and left out; the pool works with the rest.
    explicit AudioWorkerPool(int threadCount);
    // Stops and joins every thread.
    ~AudioWorkerPool();
    AudioWorkerPool(const AudioWorkerPool&) = delete;
    AudioWorkerPool& operator=(const AudioWorkerPool&) = delete;

    // Any thread.
    void addTask(const Task& task);
    // The threads that started; 0 leaves every task queued until the pool goes.
    int getThreadCount() const { return static_cast<int>(_workers.size()); }

private:
    void threadLoop();

    std::vector<std::thread> _workers;
    std::deque<Task> _taskQueue;
    std::mutex _queueMutex;
    std::condition_variable _taskCondition;
    bool _stop = false;
};

}  // namespace kite
