/*
 * Checks that AudioWorkerPool runs its tasks on its own threads, drops tasks still queued when it
 * ends, and works on when some threads cannot start. Tasks report through captured variables,
 * which waitFor() polls.
 */
#include "audio/AudioWorkerPool.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "tests/audio/AddressSpaceLimit.h"
#include "tests/audio/WaitFor.h"

namespace kite {
namespace {

using test::waitFor;

TEST(AudioWorkerPoolTest, RunsEveryTaskOnItsOwnThreads) {
    std::atomic<int> done{0};
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    {
        AudioWorkerPool pool(4);
        EXPECT_EQ(pool.getThreadCount(), 4);
        for (int i = 0; i < 200; ++i) {
            pool.addTask([&] {
                {
                    std::lock_guard<std::mutex> lock(idsMutex);
                    ids.insert(std::this_thread::get_id());
                }
                ++done;
            });
        }
        // The wait has to come before the pool's scope closes, since tasks still queued then are
        // destroyed unrun. An id is inserted before its task counts as done, so the set is
        // complete at 200.
        ASSERT_TRUE(waitFor([&] { return done == 200; }));
    }
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);
    EXPECT_LE(ids.size(), 4u);
}

TEST(AudioWorkerPoolTest, TasksStillQueuedAtTheEndAreDestroyedUnrun) {
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    bool ran = false;
    {
        // With no threads nothing can take the task, so it is certain to be still queued at the
        // end. Once `owner` is reset, the queued task's copy alone keeps the int alive.
        AudioWorkerPool pool(0);
        pool.addTask([owner, &ran] { ran = true; });
        owner.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ran);
}

TEST(AudioWorkerPoolDeathTest, ThreadsThatCannotStartLeaveThePoolWorkingWithTheRest) {
    if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "sanitizers reserve the address space this test limits";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the log line goes where the check reads
            test::limitAddressSpaceToThreads(1);
            AudioWorkerPool pool(4);
            std::atomic<bool> ran{false};
            pool.addTask([&] { ran = true; });
            bool started = pool.getThreadCount() >= 1 && pool.getThreadCount() < 4;
            _exit(started && waitFor([&] { return ran.load(); }) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "could not start");
}

}  // namespace
}  // namespace kite
