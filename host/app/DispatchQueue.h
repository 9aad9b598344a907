#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/BackgroundThreads.h"

namespace kite {
namespace host {

// A serial dispatch queue: one worker thread of its own runs the blocks in the order they
// were submitted. The thread ends with the queue, after the blocks already submitted. When
// the application ends, it waits until the blocks submitted by then have run (the queues
// serve the host's services, so a restart of the script machine does not wait for them).
class DispatchQueue {
public:
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& getLabel() const { return _label; }
    // Any thread; returns at once.
    void async(std::function<void()> block);
    bool isCurrent() const { return std::this_thread::get_id() == _thread.get_id(); }
    // Any thread but the queue's own: returns once every block submitted so far has run.
    void waitUntilIdle();

private:
    void run();

    std::string _label;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _blocks;
    std::condition_variable _idle;
    bool _running = false;
    bool _stopping = false;
    std::thread _thread;
    // After the thread: listed only once it runs.
    BackgroundThreads::Listing _listing{[this] { waitUntilIdle(); }, BackgroundThreads::StopAt::EndOnly};
};

}  // namespace host
}  // namespace kite
