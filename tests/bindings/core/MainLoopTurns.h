#pragma once

#include <chrono>
#include <string>

#include "host/app/RunLoop.h"
#include "tests/bindings/core/ScriptCaseTable.h"

namespace kite {
namespace testing {

// Turns the main run loop (one refresh each turn) until the script expression is true;
// false after a generous deadline.
inline bool turnMainLoopUntil(const std::string& expression, const char* fileName) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string errors;
    while (evalCapturing(expression, fileName, &errors) != "true") {
        if (std::chrono::steady_clock::now() > deadline) return false;
        host::RunLoop::getMain().runOnce(false);
    }
    return true;
}

}  // namespace testing
}  // namespace kite
