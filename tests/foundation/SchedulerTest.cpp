/*
 * Drives a scheduler by hand with chosen time steps and checks which timers fire, in what order
 * and with what time value. Timers belong to a target address and a key; functions posted to the
 * main thread run in the same update, after the timers. A new timer's first update only starts its
 * clock, which is why most step lists begin with 0. Several tests change the schedule from within
 * a callback, where the walk over targets and timers must stay valid.
 */
#include "foundation/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using kite::Scheduler;

class SchedulerTest : public ::testing::Test {
protected:
    // A callback that records the time value it was fired with.
    kite::SchedulerFunc recordInto(std::vector<float>* fired) {
        // Captures the pointer, so the vector must live as long as the timer can fire.
        return [fired](float time) { fired->push_back(time); };
    }
    void updateMany(const std::vector<float>& steps) {
        for (float dt : steps) scheduler.update(dt);
    }

    Scheduler scheduler;
    // The targets are never read or written; only their addresses matter, as identities for the
    // timers.
    int targetA = 0;
    int targetB = 0;
};

// One row of the firing table: the schedule settings, the time steps to feed in and the time
// values the callback should receive.
struct TimerCase {
    const char* name;
    float interval;
    // Counts the firings after the first one, so 0 means a single firing and 2 means three.
    uint32_t repeat;
    float delay;
    std::vector<float> steps;  // the first update only starts the clock
    std::vector<float> fired;
};

class TimerFiring : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerFiring, FiresWithTheExpectedTimeValues) {
    const TimerCase& c = GetParam();
    std::vector<float> fired;
    scheduler.schedule(recordInto(&fired), &targetA, c.interval, c.repeat, c.delay, false, "timer");
    updateMany(c.steps);
    // Stops the test on a length mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(fired.size(), c.fired.size());
    for (size_t i = 0; i < fired.size(); ++i) EXPECT_FLOAT_EQ(fired[i], c.fired[i]) << "firing " << i;
}

// Some rows traced: with interval 0.5, steps of 0.3 and 0.3 reach 0.6 and fire once, with the
// value 0.5 and not the elapsed 0.6. A single step of 1.0 covers four intervals of 0.25 and fires
// four times. With delay 1.0 the first firing passes 1.0, later ones the interval, and the delayed
// firing uses up one execution. An interval of 0 passes each step's own length. An interval of
// 1e-12 would need about a trillion catch-up firings for one second, so a single firing is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerFiring,
    ::testing::Values(
        TimerCase{"oneShotAfterInterval", 0.5f, 0, 0, {0, 0.3f, 0.3f, 0.3f, 0.3f}, {0.5f}},
        TimerCase{"catchUpFiresEveryInterval", 0.25f, Scheduler::REPEAT_FOREVER, 0, {0, 1.0f}, {0.25f, 0.25f, 0.25f, 0.25f}},
        TimerCase{"repeatCountsPlusOne", 0.1f, 2, 0, {0, 1.0f, 1.0f}, {0.1f, 0.1f, 0.1f}},
        TimerCase{"delayFiresFirstWithTheDelay", 0.5f, 1, 1.0f, {0, 0.6f, 0.6f, 0.5f, 5.0f}, {1.0f, 0.5f}},
        TimerCase{"delayCountsAsAnExecution", 0.5f, 0, 1.0f, {0, 2.0f, 2.0f}, {1.0f}},
        TimerCase{"zeroIntervalFiresEveryUpdateWithElapsed", 0, Scheduler::REPEAT_FOREVER, 0, {0, 0.016f, 0.033f},
                  {0.016f, 0.033f}},
        TimerCase{"firstUpdateOnlyStartsTheClock", 0.5f, Scheduler::REPEAT_FOREVER, 0, {10.0f}, {}},
        TimerCase{"oneSecondOfFramesFiresOnce", 1.0f, Scheduler::REPEAT_FOREVER, 0,
                  {0, 0.25f, 0.25f, 0.25f, 0.25f, 0.1f}, {1.0f}},
        TimerCase{"tinyIntervalDoesNotHang", 1e-12f, Scheduler::REPEAT_FOREVER, 0, {0, 1.0f}, {1e-12f}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

TEST_F(SchedulerTest, ReschedulingAKeyOnlyTakesTheNewInterval) {
    std::vector<float> first, second;
    scheduler.schedule(recordInto(&first), &targetA, 1.0f, false, "same");
    // The key is already in use on this target, so the first callback stays and only the interval
    // changes to 0.5. One step of 1.0 then fires that first callback twice.
    scheduler.schedule(recordInto(&second), &targetA, 0.5f, false, "same");
    updateMany({0, 1.0f});
    EXPECT_EQ(first, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_TRUE(second.empty());
}

TEST_F(SchedulerTest, UnschedulingItselfFinishesTheCallbackAndSparesTheNextTimer) {
    std::vector<std::string> calls;
    scheduler.schedule(
        [&](float) {
            // The timer removes itself before its callback is done. The push that follows still
            // uses the captured variables, so the callback must stay alive until it returns.
            scheduler.unschedule("self", &targetA);
            calls.push_back("self");
        },
        &targetA, 0.25f, false, "self");
    scheduler.schedule([&](float) { calls.push_back("next"); }, &targetA, 1.0f, false, "next");
    updateMany({0, 1.0f, 1.0f});
    // Catch-up would fire "self" four times; it stops once it has left.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "next", "next"}));
}

TEST_F(SchedulerTest, UnschedulingTheLastTimerDuringUpdateKeepsOtherTargetsRunning) {
    std::vector<std::string> calls;
    scheduler.schedule(
        [&](float) {
            calls.push_back("A");
            // Leaves the target without timers while the update is still walking the targets; B
            // must run in this same update and in the next.
            scheduler.unscheduleTarget(&targetA);
        },
        &targetA, 0.1f, false, "a");
    scheduler.schedule([&](float) { calls.push_back("B"); }, &targetB, 0.1f, false, "b");
    updateMany({0, 0.1f, 0.1f});
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "B"}));
    // The emptied target can be scheduled again.
    scheduler.schedule([&](float) { calls.push_back("A2"); }, &targetA, 0.1f, false, "a");
    // The leading 0 is needed again, as the new timer has its own clock to start.
    updateMany({0, 0.1f});
    EXPECT_EQ(calls.back(), "A2");
}

TEST_F(SchedulerTest, UnschedulingAnEarlierTimerDoesNotSkipTheNextOne) {
    std::vector<std::string> calls;
    scheduler.schedule([&](float) { calls.push_back("first"); }, &targetA, 0.1f, false, "first");
    scheduler.schedule(
        [&](float) {
            calls.push_back("second");
            // Removes a timer that stands before the running one. If the walk kept its position
            // while the list closed up, the third timer would be passed over.
            scheduler.unschedule("first", &targetA);
        },
        &targetA, 0.1f, false, "second");
    scheduler.schedule([&](float) { calls.push_back("third"); }, &targetA, 0.1f, false, "third");
    updateMany({0, 0.1f});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(SchedulerTest, TargetsRunInTheOrderTheyWereFirstScheduled) {
    std::vector<std::string> calls;
    int targets[3];
    // Counting down makes the scheduling order the reverse of the address order, so a walk sorted
    // by address would give 0, 1, 2 and fail.
    for (int i = 2; i >= 0; --i) {
        scheduler.schedule([&calls, i](float) { calls.push_back(std::to_string(i)); }, &targets[i], 0.1f, false, "t");
    }
    updateMany({0, 0.1f});
    EXPECT_EQ(calls, (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(SchedulerTest, PausedTargetsDoNotRun) {
    std::vector<float> fired;
    scheduler.schedule(recordInto(&fired), &targetA, 0.1f, true, "paused");
    updateMany({0, 1.0f});
    EXPECT_TRUE(fired.empty());
}

TEST_F(SchedulerTest, EmptyKeysAndNullTargetsAreIgnoredByUnschedule) {
    std::vector<float> fired;
    scheduler.schedule(recordInto(&fired), &targetA, 0.1f, false, "");
    // Neither an empty key nor a null target matches anything here, so the timer with the empty
    // key stays and fires.
    scheduler.unschedule("", &targetA);
    scheduler.unschedule("missing", nullptr);
    updateMany({0, 0.1f});
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(SchedulerTest, AFinishedTimerWithAnEmptyKeyStopsFiring) {
    std::vector<float> fired;
    // A single-shot timer. Since unscheduling ignores an empty key, a finished timer with such a
    // key cannot be ended by that route and must still stop after one firing.
    scheduler.schedule(recordInto(&fired), &targetA, 0.1f, 0, 0, false, "");
    updateMany({0, 0.1f, 0.1f, 0.1f});
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAllRemovesEveryTimerEvenOnANullTarget) {
    std::vector<float> fired;
    scheduler.schedule(recordInto(&fired), &targetA, 0.1f, false, "a");
    // A null target is accepted when scheduling, so removing everything has to reach it too.
    scheduler.schedule(recordInto(&fired), nullptr, 0.1f, false, "orphan");
    scheduler.unscheduleAll();
    updateMany({0, 1.0f});
    EXPECT_TRUE(fired.empty());
}

TEST_F(SchedulerTest, PostedFunctionsRunAfterTheTimersOfTheNextUpdate) {
    std::vector<std::string> calls;
    scheduler.schedule([&](float) { calls.push_back("timer"); }, &targetA, 0, false, "t");
    // Starts the timer's clock, so that the next update fires it.
    scheduler.update(0);
    scheduler.performInMainThread([&] {
        calls.push_back("posted");
        // Posted while the posted functions are being run, so it waits for the following update
        // instead of joining the current one.
        scheduler.performInMainThread([&] { calls.push_back("posted again"); });
    });
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer", "posted"}));
    scheduler.update(0.1f);
    EXPECT_EQ(calls.back(), "posted again");
}

TEST_F(SchedulerTest, RemovedPendingFunctionsNeverRun) {
    bool ran = false;
    scheduler.performInMainThread([&] { ran = true; });
    scheduler.removeAllPendingFunctions();
    scheduler.update(0);
    EXPECT_FALSE(ran);
}

// Both kinds of function run on the next update, but the removal drops only those from
// performInMainThread. The remaining two keep their order although the entry between them is gone.
TEST_F(SchedulerTest, DeliveriesOutliveTheRemovalOfPendingFunctionsInPostingOrder) {
    std::vector<std::string> calls;
    scheduler.deliverInMainThread([&] { calls.push_back("delivered first"); });
    scheduler.performInMainThread([&] { calls.push_back("posted"); });
    scheduler.deliverInMainThread([&] { calls.push_back("delivered second"); });
    scheduler.removeAllPendingFunctions();
    scheduler.update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"delivered first", "delivered second"}));
}

TEST_F(SchedulerTest, FunctionsPostedFromWorkerThreadsAllRunOnTheUpdatingThread) {
    constexpr int kThreads = 4;
    constexpr int kPostsPerThread = 200;
    std::vector<int> perThread(kThreads, 0);
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> wrongThread{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPostsPerThread; ++i) {
                // The thread index is copied because the function may run after the worker's own
                // copy is gone.
                scheduler.performInMainThread([&, t] {
                    if (std::this_thread::get_id() != mainThread) wrongThread = true;
                    // A plain int is enough: the functions run on the updating thread alone, which
                    // is also the thread that reads the counts at the end.
                    ++perThread[t];
                });
            }
        });
    }
    // Frames keep running while the workers post.
    for (int frame = 0; frame < 50; ++frame) scheduler.update(0.016f);
    for (auto& worker : workers) worker.join();
    // Picks up whatever was posted after the last frame of the loop; with the workers joined,
    // nothing more can arrive.
    scheduler.update(0.016f);
    EXPECT_FALSE(wrongThread);
    for (int count : perThread) EXPECT_EQ(count, kPostsPerThread);
}

}  // namespace
