/*
 * Checks that forEachSlice does every step exactly once, first over several step and slice counts,
 * then with no address space left for a new thread. Both tests keep one atomic counter per step,
 * so a skipped step reads 0 and a repeated one 2. The second lowers a limit of its whole process,
 * so it runs in a death test's child and reports through the exit code.
 */
#include "hot-update/WorkSlices.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using kite::extension::forEachSlice;
using kite::extension::kFewestStepsPerSlice;

// Each step counts how often it was done; every one must be done exactly once.
bool everyStepOnce(size_t count, size_t slices) {
    // Counters start at zero, and with a count of 0 the final check holds trivially. Relaxed
    // increments are enough as long as forEachSlice returns only after all slices have finished.
    std::vector<std::atomic<int>> done(count);
    forEachSlice(count, slices, [&done](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) done[i].fetch_add(1, std::memory_order_relaxed);
    });
    return std::all_of(done.begin(), done.end(), [](const std::atomic<int>& times) { return times.load() == 1; });
}

TEST(WorkSlices, EveryStepIsDoneOnceWhateverTheSplit) {
    const size_t cases[][2] = {{0, 4}, {1, 4}, {kFewestStepsPerSlice - 1, 4}, {kFewestStepsPerSlice * 4, 4},
                               {kFewestStepsPerSlice * 4 + 3, 4}, {kFewestStepsPerSlice * 10, 3}, {5000, 0}};
    for (const auto& [count, slices] : cases) EXPECT_TRUE(everyStepOnce(count, slices)) << count << " in " << slices;
}

// The address space left to the process: what it maps now and a little more, too little for
// a thread's stack.
void leaveNoRoomForAThread() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    // The first statm field is the mapped size in pages: 1000 pages of 4096 bytes plus 1 MiB give
    // 5144576. Exit code 3 keeps a failed setup apart from a wrong count, which exits with 1.
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1u << 20);
    const rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers' shadow memory needs an unbounded address space
#else
constexpr bool kSanitized = false;
#endif

TEST(WorkSlicesDeathTest, SlicesWithoutAThreadAreDoneByTheCaller) {
    if (kSanitized) GTEST_SKIP() << "needs a bounded address space";
    GTEST_FLAG_SET(death_test_style, "fast");
    // The counters are allocated before the limit drops, so only the slicing meets the shortage.
    // The parent process keeps its own limit.
    EXPECT_EXIT(
        {
            std::vector<std::atomic<int>> done(kFewestStepsPerSlice * 4);
            leaveNoRoomForAThread();
            forEachSlice(done.size(), 4, [&done](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) done[i].fetch_add(1, std::memory_order_relaxed);
            });
            const bool once = std::all_of(done.begin(), done.end(),
                                          [](const std::atomic<int>& times) { return times.load() == 1; });
            std::_Exit(once ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
