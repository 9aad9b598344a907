#include "audio/AudioWorkerPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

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
        AudioWorkerPool pool(0);
        pool.addTask([owner, &ran] { ran = true; });
        owner.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ran);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KITE_SANITIZED_BUILD 1
#endif

size_t addressSpaceBytes() {
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Keeps room for about one more thread stack, so the rest of the threads cannot start.
void limitAddressSpaceToOneMoreThread() {
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    size_t stackBytes = stack.rlim_cur == RLIM_INFINITY ? 8u << 20 : stack.rlim_cur;
    rlim_t limit = addressSpaceBytes() + stackBytes + (4u << 20);
    rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
}

TEST(AudioWorkerPoolDeathTest, ThreadsThatCannotStartLeaveThePoolWorkingWithTheRest) {
#ifdef KITE_SANITIZED_BUILD
    GTEST_SKIP() << "sanitizers reserve the address space this test limits";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the log line goes where the check reads
            limitAddressSpaceToOneMoreThread();
            AudioWorkerPool pool(4);
            std::atomic<bool> ran{false};
            pool.addTask([&] { ran = true; });
            bool started = pool.getThreadCount() >= 1 && pool.getThreadCount() < 4;
            _exit(started && waitFor([&] { return ran.load(); }) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "could not start");
#endif
}

}  // namespace
}  // namespace kite
