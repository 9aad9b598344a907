#pragma once

#include <memory>

#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// A script function a native Spine object calls back (a listener, a destroy callback).
// Neither the function nor the owner's script object is rooted: the function lives as
// long as the owner through the owner's native reference (jsb.registerNativeRef), which
// the last copy of the callback undoes, so a callback that replaces another leaves no
// tie behind. Nothing is called while the engine collects garbage (the owner may be the
// object being finalized) or once either handle is gone.
class SpineScriptFunction {
public:
    // Null when `function` is no function or `native` has no script object; then nothing
    // is registered.
    static std::shared_ptr<const SpineScriptFunction> tie(void* native, const se::Value& function);

    SpineScriptFunction(se::Object* owner, se::Object* function);
    ~SpineScriptFunction();
    SpineScriptFunction(const SpineScriptFunction&) = delete;
    SpineScriptFunction& operator=(const SpineScriptFunction&) = delete;

    // Calls with the owner as `this`; what the function throws ends only this call.
    void call(const se::ValueArray& args) const;

private:
    bool canReachScript() const;

    se::Value _owner;
    se::Value _function;
    uint32_t _vmId;
};

using SpineScriptFunctionPtr = std::shared_ptr<const SpineScriptFunction>;

}  // namespace bindings
}  // namespace kite
