/*
 * Checks that the task pool runs work on background threads, one thread for each task type, and
 * delivers the callbacks on the main thread. The pool is a singleton, so the fixture lends it a
 * new scheduler for each test and takes it away afterwards. A test enqueues tasks and then pumps
 * that scheduler itself, because callbacks arrive only while frames are being run. The tests also
 * cover the order within a type, parallel types and the stop at the application's end.
 */
#include "foundation/AsyncTaskPool.h"
#include "foundation/BackgroundThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Scheduler.h"

namespace {

using namespace std::chrono_literals;
using kite::AsyncTaskPool;
using kite::BackgroundThreads;

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override { AsyncTaskPool::getInstance()->setScheduler(scheduler); }
    void TearDown() override { AsyncTaskPool::getInstance()->setScheduler(nullptr); }

    // Runs frames until the condition holds; bounded so a broken pool fails, not hangs.
    template <typename Condition>
    bool runFramesUntil(Condition condition) {
        // The steady clock is used because a change of the system time cannot move the deadline.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scheduler->update(0.016f);
            std::this_thread::yield();
        }
        return true;
    }

    std::shared_ptr<kite::Scheduler> scheduler = std::make_shared<kite::Scheduler>();
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(AsyncTaskPoolTest, TasksOfOneTypeRunInOrderOnOneThreadWithCallbacksOnTheMainThread) {
    std::thread::id taskThreads[2];
    std::vector<std::string> callbacks;
    // Atomic because it is set in just the case where the callback runs on another thread. The
    // callbacks vector needs no lock as long as the callbacks stay on the main thread.
    std::atomic<bool> callbackOffMain{false};
    // The pool gets the addresses of these elements, so they have to live until both callbacks
    // have run.
    int params[2] = {0, 1};
    for (int i = 0; i < 2; ++i) {
        // The task copies i, since the loop variable has moved on or is gone by the time another
        // thread runs it.
        AsyncTaskPool::getInstance()->enqueue(
            AsyncTaskPool::TaskType::TASK_OTHER,
            [&](void* param) {
                if (std::this_thread::get_id() != mainThread) callbackOffMain = true;
                callbacks.push_back("callback " + std::to_string(*static_cast<int*>(param)));
            },
            &params[i], [&taskThreads, i] { taskThreads[i] = std::this_thread::get_id(); });
    }
    // The thread ids below are read only after both callbacks have arrived, when the tasks that
    // write them are done.
    ASSERT_TRUE(runFramesUntil([&] { return callbacks.size() == 2; }));
    EXPECT_EQ(callbacks, (std::vector<std::string>{"callback 0", "callback 1"}));
    EXPECT_FALSE(callbackOffMain);
    EXPECT_EQ(taskThreads[0], taskThreads[1]);
    EXPECT_NE(taskThreads[0], mainThread);
}

// The application's end stops the threads before the process tears down what the tasks
// read: no task runs once it has returned (those still queued are dropped), and a task
// enqueued later starts its thread again.
TEST_F(AsyncTaskPoolTest, NoTaskRunsAfterTheEndAndALaterOneStartsTheThreadAgain) {
    std::atomic<int> ran{0};
    for (int i = 0; i < 200; ++i) {
        AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr, [&ran] {
            // Makes each task slow enough that the 200 cannot all finish before the stop.
            for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
            ++ran;
        });
    }
    BackgroundThreads::stopAll(BackgroundThreads::Occasion::End);
    const int atTheEnd = ran;
    // Gives a thread that had survived the stop time to raise the count, which the next check
    // would notice.
    for (int spin = 0; spin < 100000; ++spin) std::this_thread::yield();
    EXPECT_EQ(ran, atTheEnd);
    // Fewer than 200 shows that the stop dropped the queued tasks instead of working through them.
    EXPECT_LT(atTheEnd, 200);

    bool called = false;
    // Uses the same type as the stopped tasks, so its callback can arrive only if that type's
    // thread runs again.
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, [&called](void*) { called = true; },
                                          nullptr, [] {});
    EXPECT_TRUE(runFramesUntil([&] { return called; }));
}

TEST_F(AsyncTaskPoolTest, TasksOfDifferentTypesRunInParallel) {
    std::atomic<bool> otherTypeRan{false};
    std::atomic<bool> waiterSawIt{false};
    int callbacksRun = 0;
    auto countCallback = [&](void*) { ++callbacksRun; };
    // This task is enqueued first and waits for a flag that only the second task sets. If both
    // types shared one thread, the second could not start until this one gave up.
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, countCallback, nullptr, [&] {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!otherTypeRan && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // Tells the two ways out of the loop apart: true if the flag was seen, false if the time
        // ran out.
        waiterSawIt = otherTypeRan.load();
    });
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_NETWORK, countCallback, nullptr,
                                          [&] { otherTypeRan = true; });
    ASSERT_TRUE(runFramesUntil([&] { return callbacksRun == 2; }));
    EXPECT_TRUE(waiterSawIt);
}

}  // namespace
