// A serial queue of the host's services and the application's end: the end waits for the
// blocks submitted so far, so none runs on while the process tears down what it reads; a
// restart of the script machine does not wait for them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/BackgroundThreads.h"
#include "host/app/DispatchQueue.h"

namespace kite {
namespace host {
namespace {

TEST(DispatchQueueTest, TheEndWaitsForEveryBlockSubmittedSoFar) {
    DispatchQueue queue("test.end");
    std::mutex mutex;
    std::vector<int> ran;
    constexpr int kBlocks = 200;
    for (int i = 0; i < kBlocks; ++i) {
        queue.async([&mutex, &ran, i] {
            // Some work each, so that the queue is still busy when the end comes.
            for (int spin = 0; spin < 1000; ++spin) std::this_thread::yield();
            std::lock_guard<std::mutex> lock(mutex);
            ran.push_back(i);
        });
    }
    BackgroundThreads::stopAll(BackgroundThreads::Occasion::End);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(ran.size(), static_cast<size_t>(kBlocks));
}

TEST(DispatchQueueTest, ARestartDoesNotWaitForTheHostsBlocks) {
    DispatchQueue queue("test.restart");
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    queue.async([&] {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [&] { return open; });
    });
    // Would never return if it waited for the block held at the gate.
    BackgroundThreads::stopAll(BackgroundThreads::Occasion::Restart);
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    queue.waitUntilIdle();
}

}  // namespace
}  // namespace host
}  // namespace kite
