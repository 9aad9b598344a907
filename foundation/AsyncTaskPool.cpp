/*
 * Runs queued tasks on worker threads and sends each task's callback back through the scheduler.
 * Task and callback are pushed as a pair under the queue's mutex; the worker pops the pair, runs
 * the task without the lock, then posts the callback. The scheduler is held weakly under a mutex
 * of its own, so the pool never keeps it alive.
 */
#include "foundation/AsyncTaskPool.h"

#include <new>
#include <utility>

#include "foundation/Scheduler.h"

namespace kite {

AsyncTaskPool::ThreadTasks::ThreadTasks(AsyncTaskPool* owner) : _owner(owner) {
    // Started last, once the queues it reads exist.
    _thread = std::thread(&ThreadTasks::run, this);
}

AsyncTaskPool::ThreadTasks::~ThreadTasks() { stop(); }

void AsyncTaskPool::ThreadTasks::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        // Both queues are emptied together, because the worker pops one entry from each.
        _tasks = {};
        _callbacks = {};
        // Moved out so that the join below runs without the mutex; the worker needs it to see the
        // stop flag and would otherwise never finish.
        thread = std::move(_thread);
    }
    _condition.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> lock(_queueMutex);
    // Reset only after the join: an earlier reset could be missed by the worker, which would then
    // wait forever.
    _stop = false;
}

void AsyncTaskPool::ThreadTasks::enqueue(const TaskCallback& callback, void* callbackParam,
                                         std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop) return;
        // After stop the thread member is empty. A new worker blocks on the mutex until the pair
        // below is queued.
        if (!_thread.joinable()) _thread = std::thread(&ThreadTasks::run, this);
        _tasks.push(std::move(task));
        _callbacks.push(CallbackRecord{callback, callbackParam});
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::run() {
    while (true) {
        std::function<void()> task;
        CallbackRecord record;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // The condition is tested before sleeping, so a notify sent while the worker was busy
            // is not lost.
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop && _tasks.empty()) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            record = std::move(_callbacks.front());
            _callbacks.pop();
        }
        // An empty task is skipped, but its callback is still posted.
        if (task) task();
        TaskCallback callback = std::move(record.callback);
        void* param = record.callbackParam;
        _owner->postToMainThread([callback, param] {
            if (callback) callback(param);
        });
    }
}

// Holds the single pool so that it is destroyed, and its threads joined, at exit.
struct AsyncTaskPoolHolder {
    AsyncTaskPool pool;
};

AsyncTaskPool* AsyncTaskPool::getInstance() {
    static AsyncTaskPoolHolder holder;
    return &holder.pool;
}

AsyncTaskPool::AsyncTaskPool() {
    for (auto& threadTasks : _threadTasks) threadTasks.reset(new ThreadTasks(this));
}

void AsyncTaskPool::stop() {
    for (auto& threadTasks : _threadTasks) threadTasks->stop();
}

void AsyncTaskPool::setScheduler(const std::shared_ptr<Scheduler>& scheduler) {
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    _scheduler = scheduler;
}

void AsyncTaskPool::postToMainThread(std::function<void()> function) {
    std::shared_ptr<Scheduler> scheduler;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        // The strong reference keeps the scheduler alive through the call below, which is made
        // after the mutex is released.
        scheduler = _scheduler.lock();
    }
    if (scheduler) scheduler->performInMainThread(std::move(function));
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallback& callback, void* callbackParam,
                            std::function<void()> task) {
    getThreadTasks(type).enqueue(callback, callbackParam, std::move(task));
}

AsyncTaskPool::ThreadTasks& AsyncTaskPool::getThreadTasks(TaskType type) {
    int index = static_cast<int>(type);
    // Values outside the real types share the TASK_OTHER worker: TASK_MAX_TYPE, 3, becomes 2.
    if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) index = static_cast<int>(TaskType::TASK_OTHER);
    return *_threadTasks[index];
}

}  // namespace kite
