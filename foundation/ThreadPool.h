#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/ThreadSafeQueue.h"

namespace kite {

// Worker threads fed from one shared task queue. A fixed pool starts all its threads at
// construction and ends them only at stop; other pools shrink and stretch with the load.
// Stopping (or destroying) a pool joins every thread and drops queued tasks unrun.
class ThreadPool {
public:
    enum class TaskType : int32_t { DEFAULT = 0, NETWORK, IO, AUDIO };
    using Runnable = std::function<void(int)>;

    struct Task {
        TaskType type = TaskType::DEFAULT;
        std::unique_ptr<Runnable> callback;
    };

    // Null when out of memory. The caller owns the pool.
    static ThreadPool* createFixedPool(int threadCount);

    ThreadPool(int minThreadCount, int maxThreadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Any thread. The runnable gets the id of the thread that runs it (0 to max - 1).
    void pushTask(const Runnable& runnable, TaskType type = TaskType::DEFAULT);

    void stop();
    // Prints "Invalid thread id" for an id outside the pool.
    void joinThread(int threadId);
    // Drops every queued task without running it.
    void stopAllTasks();
    // True when the pool is down to its minimum.
    bool tryShrinkPool();
    void stretchPool(int count);

    // True from the moment stop begins.
    bool isStopping() const { return _isDone; }
    int getStartedThreadCount() const { return _initedThreadNum; }
    int getMaxThreadCount() const { return _maxThreadNum; }
    int getIdleThreadCount();

private:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    void init();
    void setThread(int threadId);
    void runWorker(int threadId, Flag abortFlag, Flag idleFlag);
    // Blocks until a task comes, or the pool stops, or this thread is told to end.
    bool waitForTask(const std::atomic<bool>& abortFlag, std::atomic<bool>& idleFlag, Task& task);
    void changeIdleCount(int delta);
    double secondsSince(std::chrono::steady_clock::time_point start) const;

    std::vector<std::unique_ptr<std::thread>> _threads;
    std::vector<Flag> _abortFlags;
    std::vector<Flag> _idleFlags;
    std::vector<Flag> _initedFlags;
    ThreadSafeQueue<Task> _taskQueue;
    std::atomic<bool> _isDone{false};
    std::atomic<bool> _isStop{false};
    int _idleThreadNum = 0;
    std::mutex _idleThreadNumMutex;
    std::mutex _mutex;
    std::condition_variable _cv;
    int _minThreadNum;
    int _maxThreadNum;
    int _initedThreadNum = 0;
    std::chrono::steady_clock::time_point _lastShrinkTime;
    float _shrinkInterval = 5.0f;
    int _shrinkStep = 2;
    int _stretchStep = 2;
    bool _isFixedSize = false;
};

}  // namespace kite
