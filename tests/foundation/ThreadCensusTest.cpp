// The census the application's end asks whether a runtime thread was left running: a
// thread of a group is counted while its body runs, and no longer once the group has
// joined it.
#include "foundation/ThreadCensus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ThreadGroup.h"

namespace {

using kite::ThreadCensus;
using kite::ThreadGroup;

// Other tests of the binary leave threads of their own counted: only these names are read.
long countOf(const std::string& name) {
    const std::vector<std::string> names = ThreadCensus::running();
    return std::count(names.begin(), names.end(), name);
}

TEST(ThreadCensusTest, CountsEachMemberByItsNameWhileItLives) {
    {
        const ThreadCensus::Member first("census kind b");
        const ThreadCensus::Member second("census kind a");
        const ThreadCensus::Member third("census kind b");
        EXPECT_EQ(countOf("census kind a"), 1);
        EXPECT_EQ(countOf("census kind b"), 2);
    }
    EXPECT_EQ(countOf("census kind a"), 0);
    EXPECT_EQ(countOf("census kind b"), 0);
}

TEST(ThreadCensusTest, AGroupsThreadIsCountedUntilItsBodyHasReturned) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    ThreadGroup group("group under test");
    ASSERT_TRUE(group.start([&] {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }));
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    EXPECT_EQ(countOf("group under test"), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    group.joinAll();
    EXPECT_EQ(countOf("group under test"), 0);
}

}  // namespace
