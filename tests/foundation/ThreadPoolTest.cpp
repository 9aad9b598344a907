/*
 * Exercises the thread pool with real threads: how many tasks run at once, what happens to queued
 * tasks on deletion, and how the pool grows, shrinks and stops. A gate holds tasks inside the pool
 * so that a test can look at a known state, and polling with a deadline waits for states that
 * other threads bring about. Some checks read the pool's messages from standard output.
 */
#include "foundation/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Blocks tasks until opened. Waits are bounded so a broken pool fails instead of hanging.
class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _cv.notify_all();
    }
    bool waitOpen() {
        std::unique_lock<std::mutex> lock(_mutex);
        // The condition is checked before sleeping too, so a gate opened earlier lets the task
        // straight through. Returns false when the time runs out.
        return _cv.wait_for(lock, 10s, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

// Waits until a condition holds, failing after a generous bound rather than hanging.
template <typename Condition>
bool eventually(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ThreadPool, AFixedPoolRunsAtMostItsThreadsAtOnceWithTheirIds) {
    std::unique_ptr<kite::ThreadPool> pool(kite::ThreadPool::createFixedPool(3));
    ASSERT_NE(pool, nullptr);
    Gate gate;
    std::mutex idsMutex;
    std::multiset<int> ids;
    std::atomic<int> running{0}, maxRunning{0}, done{0};
    for (int i = 0; i < 5; ++i) {
        pool->pushTask([&](int threadId) {
            int now = ++running;
            int seen = maxRunning;
            // Raises the maximum without a lock. A failed exchange reloads seen with the current
            // maximum, so the loop ends once this thread has stored its value or another has
            // stored one at least as high.
            while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
            }
            gate.waitOpen();
            {
                std::lock_guard<std::mutex> lock(idsMutex);
                ids.insert(threadId);
            }
            --running;
            ++done;
        });
    }
    // With the gate closed no task can finish, so three are running and the other two of the five
    // must be queued.
    ASSERT_TRUE(eventually([&] { return running == 3; }));
    gate.open();
    // Each task raises done as its last step, after adding its id, so at 5 the ids can be read
    // without the lock.
    ASSERT_TRUE(eventually([&] { return done == 5; }));
    EXPECT_EQ(maxRunning, 3);
    for (int id : ids) EXPECT_TRUE(id >= 0 && id <= 2) << id;
    EXPECT_EQ(ids.size(), 5u);
}

TEST(ThreadPool, DeletingAPoolJoinsItsThreadsAndDropsQueuedTasks) {
    auto* pool = kite::ThreadPool::createFixedPool(1);
    Gate gate;
    std::atomic<bool> blockerStarted{false};
    std::atomic<int> queuedRuns{0};
    pool->pushTask([&](int) {
        blockerStarted = true;
        gate.waitOpen();
    });
    // The only thread is held by the task pushed before, so these five stay in the queue.
    for (int i = 0; i < 5; ++i) pool->pushTask([&](int) { ++queuedRuns; });
    ASSERT_TRUE(eventually([&] { return blockerStarted.load(); }));

    std::atomic<bool> deleted{false};
    // Deletion blocks until the busy thread is joined, so it needs a thread of its own while this
    // one watches and later opens the gate.
    std::thread deleter([&] {
        delete pool;
        deleted = true;
    });
    // The closed gate keeps the deletion from finishing while the pool is polled here.
    ASSERT_TRUE(eventually([&] { return pool->isStopping(); }));
    EXPECT_FALSE(deleted);  // still joining the busy thread
    gate.open();
    deleter.join();
    EXPECT_EQ(queuedRuns, 0);
}

TEST(ThreadPool, JoiningAnUnknownThreadIdPrintsIt) {
    std::unique_ptr<kite::ThreadPool> pool(kite::ThreadPool::createFixedPool(3));
    testing::internal::CaptureStdout();
    // Valid ids are 0 to 2, so 3 and -1 lie just outside on either side.
    pool->joinThread(3);
    pool->joinThread(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid thread id 3\nInvalid thread id -1\n");
    EXPECT_EQ(pool->getStartedThreadCount(), 3);
}

TEST(ThreadPool, AnElasticPoolStretchesAndShrinksBackToItsMinimum) {
    kite::ThreadPool pool(1, 4);
    EXPECT_EQ(pool.getStartedThreadCount(), 1);
    testing::internal::CaptureStdout();
    pool.stretchPool(2);
    std::string stretched = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pool.getStartedThreadCount(), 3);
    // Only the beginning is compared, as the rest of the message is left open.
    EXPECT_EQ(stretched.rfind("stretch pool from 1 to 3, waste ", 0), 0u) << stretched;

    // The new threads need time to become idle, and the expected message names 3 idle threads and
    // 2 removed.
    ASSERT_TRUE(eventually([&] { return pool.getIdleThreadCount() == 3; }));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(pool.tryShrinkPool());
    std::string shrunk = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pool.getStartedThreadCount(), 1);
    EXPECT_EQ(shrunk.rfind("shrink pool, _idleThreadNum = 3 \nshrink 2 threads, waste: ", 0), 0u) << shrunk;

    // Shows that the one remaining thread still takes tasks after the shrink.
    std::atomic<bool> ran{false};
    pool.pushTask([&](int) { ran = true; });
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST(ThreadPool, StoppingTwiceIsHarmless) {
    std::unique_ptr<kite::ThreadPool> pool(kite::ThreadPool::createFixedPool(2));
    pool->stop();
    // Finds the threads already gone and must return without joining them again.
    pool->stop();
    EXPECT_EQ(pool->getStartedThreadCount(), 0);
}

}  // namespace
