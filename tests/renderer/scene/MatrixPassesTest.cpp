// The matrix passes split with the worker thread must give exactly what one thread
// gives; without a worker they must still run.
#include "NodePoolBuilder.h"

#include "renderer/scene/MatrixPasses.h"
#include "renderer/scene/ParallelTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace kite {
namespace renderer {
namespace test {
namespace {

// Reports failure without running the body, which gives the tests a machine that cannot start a
// thread: hasWorker() is then expected to be false and ParallelTask::init to fail.
bool refuseThreads(std::thread*, std::function<void()>) { return false; }

// Both vectors follow the creation order of the nodes, sixteen floats and one byte for each, so
// two runs can be compared element by element.
struct FrameResult {
    std::vector<float> worldMats;
    std::vector<uint8_t> opacities;
};

// 8 units of 400 slots: a wide first level under 16 roots and a deeper chain, moved over
// several frames so every pass has work.
FrameResult runLargeScene(ParallelTask::ThreadStarter starter, bool* usedWorker) {
    NodePoolBuilder builder;
    MatrixPasses passes(starter);
    *usedWorker = passes.hasWorker();
    std::vector<NodeProxy*> roots;
    std::vector<NodeProxy*> all;
    for (int u = 0; u < 8; ++u) {
        const size_t unit = builder.addUnit(400);
        for (int i = 0; i < 400; ++i) {
            NodeProxy* node = builder.addNode(unit);
            const int n = static_cast<int>(all.size());
            // Nodes 0 to 15, all in the first unit, stay without a parent.
            if (roots.size() < 16) {
                roots.push_back(node);
            } else {
                // Node 19 hangs from root 19 % 16 = 3 and node 20 from node 19, which makes three
                // levels. Node 400, the first of the second unit, hangs from node 399, so parent
                // links also cross units.
                builder.setParent(node, n % 5 == 0 ? all[n - 1] : roots[n % 16]);
            }
            builder.setPosition(node, static_cast<float>(n % 37), static_cast<float>(n % 11));
            builder.setRotationZ(node, static_cast<float>(n % 90));
            builder.setOpacity(node, static_cast<uint8_t>(200 + n % 50));
            all.push_back(node);
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        // Every third node is marked dirty again, while its children may not be, so their world
        // matrices have to follow from the parent's change.
        for (size_t i = 0; i < all.size(); i += 3) builder.setPosition(all[i], static_cast<float>(frame), 1);
        passes.run(&builder.pool());
    }
    FrameResult result;
    for (NodeProxy* node : all) {
        const float* m = node->getWorldMatrix().m;
        result.worldMats.insert(result.worldMats.end(), m, m + 16);
        result.opacities.push_back(node->getRealOpacity());
    }
    return result;
}

// The comparison is of bits, with no tolerance: a different order of float operations on the
// worker could already fail it.
TEST(MatrixPassesThreads, WorkerAndMainThreadGiveTheSameResultsAsOneThread) {
    // Both flags start at the opposite of what is expected, so the checks below can't pass unless
    // runLargeScene writes them.
    bool split = false, serial = true;
    const FrameResult withWorker = runLargeScene(&ParallelTask::startThread, &split);
    const FrameResult alone = runLargeScene(&refuseThreads, &serial);
    EXPECT_TRUE(split);
    EXPECT_FALSE(serial);
    ASSERT_EQ(withWorker.worldMats.size(), alone.worldMats.size());
    // The 4 is the size of a float. The sizes were asserted equal above, which keeps the
    // comparison inside both vectors.
    EXPECT_EQ(0, std::memcmp(withWorker.worldMats.data(), alone.worldMats.data(), alone.worldMats.size() * 4));
    EXPECT_EQ(withWorker.opacities, alone.opacities);
}

TEST(ParallelTaskTest, EveryThreadRunsItsTasksOncePerRound) {
    ParallelTask task;
    ASSERT_TRUE(task.init(2));
    // Atomic because the tasks run on the worker threads while the counters belong to the test's
    // thread.
    std::atomic<int> calls[2] = {{0}, {0}};
    for (int t = 0; t < 2; ++t) task.pushTask(t, [&calls](int index) { calls[index]++; });
    // Only threads 0 and 1 exist, so a task pushed for thread 5 has to be dropped, not run by
    // another thread.
    task.pushTask(5, [](int) { FAIL() << "a task for a thread that does not exist ran"; });
    for (int round = 0; round < 50; ++round) {
        task.beginAllTasks();
        task.waitAllTasks();
    }
    EXPECT_EQ(calls[0], 50);
    EXPECT_EQ(calls[1], 50);
}

// A worker held back before its loop starts, as a busy system may keep a thread from
// running: released once the test is done with it.
std::atomic<bool> heldWorkerReleased{false};

// Returns true at once, so init counts the worker as started although its body waits for the flag.
bool startHeldBack(std::thread* thread, std::function<void()> body) {
    *thread = std::thread([body] {
        while (!heldWorkerReleased) std::this_thread::yield();
        body();
    });
    return true;
}

TEST(ParallelTaskTest, FinishingRunsTheTasksOfAWorkerThatHasNotTakenThemOnTheCaller) {
    // The flag is global and this test leaves it true; without the reset, a repeated run in the
    // same process would not hold the worker back.
    heldWorkerReleased = false;
    {
        ParallelTask task;
        ASSERT_TRUE(task.init(1, &startHeldBack));
        // A plain int is enough: the held worker can't reach the tasks, so the calling thread is
        // the one that counts.
        int calls = 0;
        std::thread::id ranOn;
        task.pushTask(0, [&](int index) {
            EXPECT_EQ(index, 0);
            ++calls;
            ranOn = std::this_thread::get_id();
        });
        for (int round = 0; round < 3; ++round) {
            task.beginAllTasks();
            task.finishAllTasks();
        }
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        // Set after the checks, so the worker can't take a task before them, and before the scope
        // ends, because a ParallelTask that joins its thread on destruction would wait forever on
        // a held one.
        heldWorkerReleased = true;
    }
}

TEST(ParallelTaskTest, FinishingRunsEveryWorkersTasksOncePerRoundWhoeverTakesThem) {
    ParallelTask task;
    ASSERT_TRUE(task.init(2));
    std::atomic<int> calls[2] = {{0}, {0}};
    for (int t = 0; t < 2; ++t) task.pushTask(t, [&calls](int index) { calls[index]++; });
    for (int round = 0; round < 200; ++round) {
        task.beginAllTasks();
        task.finishAllTasks();
        // Checked in each round, so a task that is lost once and run twice later can't even out in
        // the total.
        ASSERT_EQ(calls[0], round + 1);
        ASSERT_EQ(calls[1], round + 1);
    }
}

// With no thread started, a begin and wait pair has nothing to wait for; the test would hang here
// if it waited for a worker that never came.
TEST(ParallelTaskTest, ThreadThatCannotStartLeavesNoThreadsAndWaitingDoesNotBlock) {
    ParallelTask task;
    EXPECT_FALSE(task.init(1, &refuseThreads));
    EXPECT_EQ(task.threadCount(), 0);
    task.beginAllTasks();
    task.waitAllTasks();
}

}  // namespace
}  // namespace test
}  // namespace renderer
}  // namespace kite
