#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>

#include "foundation/BackgroundThreads.h"

namespace kite {

class Scheduler;

// One worker thread per task type; each task's callback runs afterwards on the main
// thread through the scheduler. Tasks of one type run strictly in order, tasks of
// different types in parallel. The threads are stopped and joined at the application's end
// (tasks still queued are dropped, the one under way finishes), before the process tears
// down what they read; a task enqueued later starts its thread again.
class AsyncTaskPool {
public:
    enum class TaskType { TASK_IO = 0, TASK_NETWORK = 1, TASK_OTHER = 2, TASK_MAX_TYPE = 3 };
    using TaskCallback = std::function<void(void*)>;

    // One task type's thread and queue.
    class ThreadTasks {
    public:
        explicit ThreadTasks(AsyncTaskPool* owner);
        // Discards what is still queued, then joins the thread after its current task.
        ~ThreadTasks();
        // As the destructor, but a later task starts the thread again.
        void stop();
        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        // Dropped silently, task and callback, while the queue is stopping.
        void enqueue(const TaskCallback& callback, void* callbackParam, std::function<void()> task);

    private:
        struct CallbackRecord {
            TaskCallback callback;
            void* callbackParam;
        };

        void run();

        AsyncTaskPool* _owner;
        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<CallbackRecord> _callbacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    static AsyncTaskPool* getInstance();

    // The scheduler whose main-thread queue receives the callbacks; the application sets
    // it whenever it creates its scheduler. Callbacks of tasks finishing while none is
    // set (or after it is gone) are dropped.
    void setScheduler(const std::shared_ptr<Scheduler>& scheduler);

    void enqueue(TaskType type, const TaskCallback& callback, void* callbackParam, std::function<void()> task);
    ThreadTasks& getThreadTasks(TaskType type);

private:
    AsyncTaskPool();
    friend struct AsyncTaskPoolHolder;

    void postToMainThread(std::function<void()> function);
    void stop();

    std::mutex _schedulerMutex;
    std::weak_ptr<Scheduler> _scheduler;
    std::unique_ptr<ThreadTasks> _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];
    // Host work that outlives a script machine: stopped at the end only.
    BackgroundThreads::Listing _listing{[this] { stop(); }, BackgroundThreads::StopAt::EndOnly};
};

}  // namespace kite
