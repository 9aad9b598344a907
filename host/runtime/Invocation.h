#pragma once

#include <string>
#include <vector>

#include "host/runtime/MethodSignature.h"
#include "host/runtime/RuntimeValue.h"

namespace kite {
namespace host {

class RuntimeClass;

// A class-method call put together piece by piece: the signature, the class, the
// selector, the arguments by index (2 and up; 0 and 1 are the receiver and selector).
// Arguments that are never set stay zero or nil.
class Invocation {
public:
    explicit Invocation(MethodSignature signature);

    void setTarget(const RuntimeClass* target) { _target = target; }
    void setSelector(std::string selector) { _selector = std::move(selector); }
    // False for an index outside the signature's parameters.
    bool setArgument(const RuntimeValue& value, size_t index);
    const RuntimeValue& getArgument(size_t index) const;

    // False when the target has no class method of the selector; the result is then nil.
    bool invoke();
    const RuntimeValue& getReturnValue() const { return _returnValue; }
    const MethodSignature& getMethodSignature() const { return _signature; }

private:
    MethodSignature _signature;
    const RuntimeClass* _target = nullptr;
    std::string _selector;
    std::vector<RuntimeValue> _arguments;
    RuntimeValue _returnValue;
};

}  // namespace host
}  // namespace kite
