// The end of the application stops every listed owner's threads, also those that another
// owner's stop started again (a response's callback handed back by one stop may start a
// request of another owner, whose threads stopped before it).
#include "foundation/BackgroundThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ThreadCensus.h"
#include "foundation/ThreadGroup.h"

namespace {

using kite::BackgroundThreads;
using kite::ThreadCensus;
using kite::ThreadGroup;

long countOf(const std::string& name) {
    const std::vector<std::string> names = ThreadCensus::running();
    return std::count(names.begin(), names.end(), name);
}

// An owner whose one kind of work is a thread that waits until the owner stops it.
class WaitingWorker {
public:
    explicit WaitingWorker(const char* name) : _threads(name) {}
    ~WaitingWorker() { stop(); }

    void start() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = false;
        }
        _threads.start([this] {
            std::unique_lock<std::mutex> lock(_mutex);
            _changed.wait(lock, [this] { return _stopping; });
        });
    }
    void stop() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _threads.joinAll();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _stopping = false;
    ThreadGroup _threads;
};

TEST(BackgroundThreadsTest, TheEndAlsoStopsAThreadThatAnEarlierStopStartedAgain) {
    WaitingWorker requests("restarted by a stop");
    // Listed first, so stopped last: its stop hands back, once, work that starts a request.
    bool handedBack = false;
    BackgroundThreads::Listing handsBackWork([&requests, &handedBack] {
        if (!handedBack) requests.start();
        handedBack = true;
    });
    BackgroundThreads::Listing stopsRequests([&requests] { requests.stop(); });
    requests.start();
    ASSERT_EQ(countOf("restarted by a stop"), 1);
    BackgroundThreads::stopAll(BackgroundThreads::Occasion::End);
    EXPECT_EQ(countOf("restarted by a stop"), 0);
}

}  // namespace
