#include "host/app/DispatchQueue.h"

#include <pthread.h>

namespace kite {
namespace host {

DispatchQueue::DispatchQueue(std::string label) : _label(std::move(label)), _thread([this] { run(); }) {}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void DispatchQueue::async(std::function<void()> block) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _blocks.push_back(std::move(block));
    }
    _wake.notify_one();
}

void DispatchQueue::waitUntilIdle() {
    // A block waiting for its own queue would wait for itself.
    if (isCurrent()) return;
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _blocks.empty() && !_running; });
}

void DispatchQueue::run() {
    // Thread names are limited to 15 characters.
    pthread_setname_np(pthread_self(), _label.substr(0, 15).c_str());
    while (true) {
        std::function<void()> block;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_blocks.empty(); });
            if (_blocks.empty()) return;
            block = std::move(_blocks.front());
            _blocks.pop_front();
            _running = true;
        }
        block();
        // Let go before the queue counts as idle: what the block held may be what a
        // waiter means to tear down.
        block = nullptr;
        std::lock_guard<std::mutex> lock(_mutex);
        _running = false;
        if (_blocks.empty()) _idle.notify_all();
    }
}

}  // namespace host
}  // namespace kite
