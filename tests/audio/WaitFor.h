#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kite::test {

// Polls until the condition holds; false after a deadline generous enough for sanitizer
// builds on a loaded machine.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kite::test
