/*
 * Runs queued tasks on worker threads, each in a numbered slot with its abort, idle and started
 * flags. pushTask may first resize a pool that is not fixed, then queues the task and wakes one
 * worker; runWorker takes tasks until its abort flag or the pool's stop ends it, sleeping in
 * waitForTask while the queue is empty. Tasks and flags are set before _mutex is taken to notify,
 * and waiting workers check them under that mutex, so a wake-up is not lost. stop joins the
 * workers, then drops what is left in the queue.
 */
#include "foundation/ThreadPool.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace kite {

namespace {
std::shared_ptr<std::atomic<bool>> newFlag(bool value) { return std::make_shared<std::atomic<bool>>(value); }
}  // namespace

ThreadPool* ThreadPool::createFixedPool(int threadCount) {
    ThreadPool* pool = new (std::nothrow) ThreadPool(threadCount, threadCount);
    if (pool != nullptr) pool->_isFixedSize = true;
    return pool;
}

ThreadPool::ThreadPool(int minThreadCount, int maxThreadCount)
    : _minThreadNum(minThreadCount), _maxThreadNum(std::max(minThreadCount, maxThreadCount)) {
    init();
}

ThreadPool::~ThreadPool() { stop(); }

void ThreadPool::init() {
    _lastShrinkTime = std::chrono::steady_clock::now();
    auto slots = static_cast<size_t>(std::max(_maxThreadNum, 0));
    _threads.resize(slots);
    _abortFlags.resize(slots);
    _idleFlags.resize(slots);
    _initedFlags.resize(slots);
    // Each slot gets its flags even without a thread, so stretching and shrinking can read them
    // unchecked.
    for (int i = 0; i < _maxThreadNum; ++i) {
        _idleFlags[i] = newFlag(false);
        if (i < _minThreadNum) {
            _abortFlags[i] = newFlag(false);
            setThread(i);
            _initedFlags[i] = newFlag(true);
            ++_initedThreadNum;
        } else {
            _abortFlags[i] = newFlag(true);
            _initedFlags[i] = newFlag(false);
        }
    }
}

void ThreadPool::setThread(int threadId) {
    // The worker gets its own shared references to the flags and does not look into the vectors.
    Flag abortFlag = _abortFlags[threadId];
    Flag idleFlag = _idleFlags[threadId];
    _threads[threadId] = std::make_unique<std::thread>(&ThreadPool::runWorker, this, threadId, abortFlag, idleFlag);
}

void ThreadPool::changeIdleCount(int delta) {
    std::lock_guard<std::mutex> lock(_idleThreadNumMutex);
    _idleThreadNum += delta;
}

int ThreadPool::getIdleThreadCount() {
    std::lock_guard<std::mutex> lock(_idleThreadNumMutex);
    return _idleThreadNum;
}

bool ThreadPool::waitForTask(const std::atomic<bool>& abortFlag, std::atomic<bool>& idleFlag, Task& task) {
    std::unique_lock<std::mutex> lock(_mutex);
    changeIdleCount(1);
    idleFlag = true;
    bool taken = false;
    while (true) {
        // A stopping pool takes nothing more: what is still queued is dropped unrun.
        if (_isDone) break;
        // Tried before the abort flag, so a worker told to shrink away still takes a waiting task.
        if (_taskQueue.tryPop(task)) {
            taken = true;
            break;
        }
        if (abortFlag) break;
        _cv.wait(lock);
    }
    idleFlag = false;
    changeIdleCount(-1);
    return taken;
}

void ThreadPool::runWorker(int threadId, Flag abortFlag, Flag idleFlag) {
    Task task;
    bool haveTask = !_isDone && _taskQueue.tryPop(task);
    while (true) {
        if (!haveTask && !waitForTask(*abortFlag, *idleFlag, task)) return;
        (*task.callback)(threadId);
        // Frees the runnable and what it captured before the worker may go to sleep.
        task.callback.reset();
        if (*abortFlag || _isDone) return;
        haveTask = _taskQueue.tryPop(task);
    }
}

double ThreadPool::secondsSince(std::chrono::steady_clock::time_point start) const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ThreadPool::pushTask(const Runnable& runnable, TaskType type) {
    if (!_isFixedSize) {
        int idle = getIdleThreadCount();
        // With a minimum of 2, a third idle thread and an empty queue allow a shrink, at most one
        // from here per 5 seconds; no idle thread at all adds up to 2.
        if (idle > _minThreadNum && _taskQueue.empty()) {
            if (secondsSince(_lastShrinkTime) > _shrinkInterval) {
                tryShrinkPool();
                _lastShrinkTime = std::chrono::steady_clock::now();
            }
        } else if (idle == 0) {
            stretchPool(_stretchStep);
        }
    }
    Task task;
    task.type = type;
    task.callback.reset(new (std::nothrow) Runnable(runnable));
    // A task without a callback is not queued, so runWorker can call it unchecked.
    if (!task.callback) return;
    _taskQueue.push(std::move(task));
    std::lock_guard<std::mutex> lock(_mutex);
    _cv.notify_one();
}

bool ThreadPool::tryShrinkPool() {
    printf("shrink pool, _idleThreadNum = %d \n", getIdleThreadCount());
    auto start = std::chrono::steady_clock::now();
    // With 5 threads started and a minimum of 2 this is min(2, 3) = 2; at the minimum it is 0 and
    // nothing is chosen.
    int wanted = std::min(_shrinkStep, _initedThreadNum - _minThreadNum);
    std::vector<int> chosen;
    for (int i = 0; i < _maxThreadNum && static_cast<int>(chosen.size()) < wanted; ++i) {
        if (*_idleFlags[i]) {
            *_abortFlags[i] = true;
            chosen.push_back(i);
        }
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _cv.notify_all();
    }
    // Blocks the caller until the chosen workers end; one that took a task meanwhile finishes it
    // first.
    for (int i : chosen) {
        if (_threads[i] && _threads[i]->joinable()) _threads[i]->join();
        _threads[i].reset();
        *_initedFlags[i] = false;
        --_initedThreadNum;
    }
    printf("shrink %d threads, waste: %f seconds\n", static_cast<int>(chosen.size()), secondsSince(start));
    fflush(stdout);
    return _initedThreadNum <= _minThreadNum;
}

void ThreadPool::stretchPool(int count) {
    auto start = std::chrono::steady_clock::now();
    int before = _initedThreadNum;
    int started = 0;
    for (int i = 0; i < _maxThreadNum && started < count; ++i) {
        if (*_initedFlags[i]) continue;
        *_abortFlags[i] = false;
        // The abort flag must be false by now; left set, it would end the new worker after one
        // task or at the first empty queue.
        setThread(i);
        *_initedFlags[i] = true;
        ++_initedThreadNum;
        ++started;
    }
    if (started > 0) {
        printf("stretch pool from %d to %d, waste %f seconds\n", before, _initedThreadNum, secondsSince(start));
        fflush(stdout);
    }
}

// Waits for tasks already running, so a task must not call it: its worker would be joining itself.
void ThreadPool::stop() {
    if (_isDone || _isStop) return;
    _isDone = true;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _cv.notify_all();
    }
    for (int i = 0; i < static_cast<int>(_threads.size()); ++i) {
        joinThread(i);
        _threads[i].reset();
    }
    stopAllTasks();
    _threads.clear();
    _abortFlags.clear();
}

// Returns once the worker has ended, which takes its abort flag or a stopping pool; until then the
// caller waits.
void ThreadPool::joinThread(int threadId) {
    if (threadId < 0 || threadId >= static_cast<int>(_threads.size())) {
        printf("Invalid thread id %d\n", threadId);
        fflush(stdout);
        return;
    }
    if (*_initedFlags[threadId] && _threads[threadId] && _threads[threadId]->joinable()) {
        _threads[threadId]->join();
        *_initedFlags[threadId] = false;
        --_initedThreadNum;
    }
}

void ThreadPool::stopAllTasks() {
    Task task;
    while (_taskQueue.tryPop(task)) task.callback.reset();
}

}  // namespace kite
