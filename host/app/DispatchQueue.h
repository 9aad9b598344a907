#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kite {
namespace host {

// A serial dispatch queue: one worker thread of its own runs the blocks in the order they
// were submitted. The thread ends with the queue, after the blocks already submitted.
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

private:
    void run();

    std::string _label;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _blocks;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace host
}  // namespace kite
