#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// A script function held by a native callback: rooted while any copy of the callback
// lives and let go with the last one, so a function handed to the engine for one sound
// does not stay for the machine's life. Calls reach only the machine that made it; once
// that machine is gone (a restart), calling does nothing.
class ScriptFunctionCallback {
public:
    // Undefined, null and anything not callable give no holder: the empty callback.
    static std::shared_ptr<ScriptFunctionCallback> from(const se::Value& value);

    explicit ScriptFunctionCallback(const se::Value& function);
    ~ScriptFunctionCallback();
    ScriptFunctionCallback(const ScriptFunctionCallback&) = delete;
    ScriptFunctionCallback& operator=(const ScriptFunctionCallback&) = delete;

    // Main thread. The result is ignored; a failed call leaves no pending exception.
    void call(const se::ValueArray& args) const;

    // Callbacks of the engine's two shapes; empty when the value is not a function.
    static std::function<void(bool)> loadCallback(const se::Value& value);
    static std::function<void(int, const std::string&)> finishCallback(const se::Value& value);

private:
    bool isMachineAlive() const;

    se::Value _function;
    // Static functions have no `this`: the kept value is null.
    se::Value _thisValue;
    uint32_t _vmId;
};

}  // namespace bindings
}  // namespace kite
