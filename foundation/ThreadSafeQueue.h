#pragma once

#include <deque>
#include <mutex>
#include <utility>

namespace kite {

// A first-in, first-out queue whose push and take each hold the queue's own mutex.
template <typename T>
class ThreadSafeQueue {
public:
    void push(T value) {
        std::lock_guard<std::mutex> lock(_mutex);
        _items.push_back(std::move(value));
    }

    // Takes the front item when there is one.
    bool tryPop(T& out) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_items.empty()) return false;
        out = std::move(_items.front());
        _items.pop_front();
        return true;
    }

    bool empty() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _items.empty();
    }

private:
    std::deque<T> _items;
    std::mutex _mutex;
};

}  // namespace kite
