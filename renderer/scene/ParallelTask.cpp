/*
 * Runs lists of tasks on a fixed set of worker threads, in rounds. init() gives each worker a list
 * and a run flag, pushTask() fills the lists, and beginAllTasks() sets the flags to kRun. Whoever
 * swaps a flag from kRun to kRunning, the worker or the caller in finishAllTasks(), runs that
 * list. The lists are read without the lock, so they must not change while a round runs.
 */
#include "renderer/scene/ParallelTask.h"

#include <system_error>

namespace kite {
namespace renderer {

bool ParallelTask::startThread(std::thread* thread, std::function<void()> body) {
    try {
        *thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

ParallelTask::~ParallelTask() { stop(); }

bool ParallelTask::init(int threadNum, ThreadStarter starter) {
    stop();
    if (threadNum <= 0) return true;
    // Set back after stop(), which can leave it true; new workers would then leave their loop at
    // once.
    _finished = false;
    _tasks.assign(static_cast<size_t>(threadNum), {});
    _runFlags.reset(new std::atomic<uint8_t>[static_cast<size_t>(threadNum)]);
    for (int i = 0; i < threadNum; ++i) _runFlags[i] = kIdle;
    _threadNum = threadNum;
    _threads.resize(static_cast<size_t>(threadNum));
    for (int i = 0; i < threadNum; ++i) {
        if (!starter(&_threads[static_cast<size_t>(i)], [this, i] { workerLoop(i); })) {
            // Keeps just the threads that started, for stop() to join: if the third of four fails,
            // i is 2 and threads 0 and 1 remain.
            _threads.resize(static_cast<size_t>(i));
            stop();
            return false;
        }
    }
    return true;
}

// A task stays in its list and runs again in each later round until stop() clears the lists. An
// index with no worker is ignored.
void ParallelTask::pushTask(int threadIndex, Task task) {
    if (threadIndex < 0 || threadIndex >= _threadNum) return;
    _tasks[static_cast<size_t>(threadIndex)].push_back(std::move(task));
}

void ParallelTask::beginAllTasks() {
    if (!_runFlags) return;
    for (int i = 0; i < _threadNum; ++i) _runFlags[i] = kRun;
    // Taking the lock after the flags are set means a worker that has just seen an idle flag is
    // already waiting and hears the notice.
    std::lock_guard<std::mutex> lock(_mutex);
    _condition.notify_all();
}

void ParallelTask::finishAllTasks() {
    for (int i = 0; i < _threadNum; ++i) {
        uint8_t expected = kRun;
        if (!_runFlags[i].compare_exchange_strong(expected, kRunning)) continue;
        for (const Task& task : _tasks[static_cast<size_t>(i)]) task(i);
        _runFlags[i] = kIdle;
    }
    waitAllTasks();
}

void ParallelTask::waitAllTasks() {
    std::unique_lock<std::mutex> lock(_mutex);
    _condition.wait(lock, [this] { return _threadNum <= 0 || !anyRunning(); });
}

bool ParallelTask::anyRunning() const {
    for (int i = 0; i < _threadNum; ++i) {
        if (_runFlags[i] != kIdle) return true;
    }
    return false;
}

void ParallelTask::workerLoop(int index) {
    std::atomic<uint8_t>& flag = _runFlags[index];
    const std::vector<Task>& tasks = _tasks[static_cast<size_t>(index)];
    while (!_finished) {
        uint8_t expected = kRun;
        if (!flag.compare_exchange_strong(expected, kRunning)) {
            // Idle, or the caller took this worker's tasks itself.
            std::unique_lock<std::mutex> lock(_mutex);
            _condition.wait(lock, [this, &flag] { return flag == kRun || _finished; });
            continue;
        }
        for (const Task& task : tasks) task(index);
        flag = kIdle;
        std::lock_guard<std::mutex> lock(_mutex);
        _condition.notify_all();
    }
}

void ParallelTask::stop() {
    if (_threads.empty() && !_runFlags) return;
    {
        // Under the lock, so a worker between its check and its wait still hears it.
        std::lock_guard<std::mutex> lock(_mutex);
        _finished = true;
    }
    _condition.notify_all();
    for (std::thread& thread : _threads) {
        if (thread.joinable()) thread.join();
    }
    // Cleared after the joins, as workers hold references into the lists and flags.
    _threads.clear();
    _tasks.clear();
    _runFlags.reset();
    _threadNum = 0;
}

}  // namespace renderer
}  // namespace kite
