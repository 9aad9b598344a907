#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kite {
namespace renderer {

// A small fork-join service: a fixed set of worker threads, each with its own list of
// tasks, started together and waited for together.
class ParallelTask {
public:
    using Task = std::function<void(int threadIndex)>;
    // Starts body on thread; false when the platform could not make the thread.
    using ThreadStarter = bool (*)(std::thread* thread, std::function<void()> body);

    static bool startThread(std::thread* thread, std::function<void()> body);

    ParallelTask() = default;
    ~ParallelTask();
    ParallelTask(const ParallelTask&) = delete;
    ParallelTask& operator=(const ParallelTask&) = delete;

    // False when a thread could not be started; the threads already running are then
    // stopped and the task has no threads, so callers do the work themselves.
    bool init(int threadNum, ThreadStarter starter = &ParallelTask::startThread);
    void pushTask(int threadIndex, Task task);
    void beginAllTasks();
    // Runs on the calling thread the tasks of every worker that has not taken its own
    // yet, then waits for the others: a worker the system is slow to wake costs the
    // caller its share of the work instead of the wait for it.
    void finishAllTasks();
    void waitAllTasks();

    int threadCount() const { return _threadNum; }

private:
    // kRun: started, not yet taken; kRunning: a thread runs the worker's tasks.
    static constexpr uint8_t kRun = 0;
    static constexpr uint8_t kIdle = 1;
    static constexpr uint8_t kRunning = 2;

    void workerLoop(int index);
    void stop();
    bool anyRunning() const;

    std::vector<std::vector<Task>> _tasks;
    std::vector<std::thread> _threads;
    std::unique_ptr<std::atomic<uint8_t>[]> _runFlags;
    std::atomic<bool> _finished{false};
    int _threadNum = 0;
    std::mutex _mutex;
    std::condition_variable _condition;
};

}  // namespace renderer
}  // namespace kite
