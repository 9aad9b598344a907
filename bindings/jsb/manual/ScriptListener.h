#pragma once

#include <cstdint>
#include <memory>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// A script function listening to a native object: called with the object's script
// object (held, not rooted) as `this`, the function rooted while a copy of the listener
// lives and tied to the object with registerNativeRef. Calls reach only the machine that
// made the listener.
class ScriptListener {
public:
    // Null when `function` is not callable or `owner` is null.
    static std::shared_ptr<ScriptListener> from(se::Object* owner, const se::Value& function);

    ScriptListener(se::Object* owner, se::Object* function);
    ~ScriptListener();
    ScriptListener(const ScriptListener&) = delete;
    ScriptListener& operator=(const ScriptListener&) = delete;

    // Main thread. False when the function threw (reported as uncaught, never passed on to
    // a script that led to the call) or the machine is gone; the result is stored in
    // `result` when given.
    bool call(const se::ValueArray& args, se::Value* result = nullptr) const;

private:
    bool isMachineAlive() const;

    se::Value _owner;
    se::Value _function;
    uint32_t _vmId;
};

}  // namespace bindings
}  // namespace kite
