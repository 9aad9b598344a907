#pragma once

// For suites of natives that outlive their script objects (views that only `destroy`
// ends) and report through the main run loop.

#include <chrono>
#include <string>

#include "host/app/RunLoop.h"
#include "scripting/jswrapper/SeApi.h"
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

// Destroys, as script would, the views a case made and left behind: collecting their
// script objects never frees them.
template <typename Native>
inline void destroyLeftovers() {
    Native::forEachLive([](Native* native) {
        se::Object* bound = se::Object::getObjectWithPtr(native);
        if (bound == nullptr) {
            native->release();
            return;
        }
        se::Value destroy;
        if (bound->getProperty("destroy", &destroy) && destroy.isObject()) {
            destroy.toObject()->call(se::EmptyValueArray, bound);
        }
        bound->decRef();
    });
}

}  // namespace testing
}  // namespace kite
