/*
 * Holds one call's signature, arguments and result, and runs it on a class method of the target.
 * Argument indexes start at 2, so index 2 is the first stored argument.
 */
#include "host/runtime/Invocation.h"

#include "host/runtime/RuntimeClass.h"

namespace kite {
namespace host {

Invocation::Invocation(MethodSignature signature) : _signature(std::move(signature)) {
    for (size_t i = 2; i < _signature.getNumberOfArguments(); ++i) {
        _arguments.push_back(RuntimeValue::zeroOf(_signature.getArgumentTypeAtIndex(i)));
    }
}

bool Invocation::setArgument(const RuntimeValue& value, size_t index) {
    if (index < 2 || index - 2 >= _arguments.size()) return false;
    _arguments[index - 2] = value;
    return true;
}

const RuntimeValue& Invocation::getArgument(size_t index) const {
    // Static because a reference to it is returned.
    static const RuntimeValue nil;
    return index >= 2 && index - 2 < _arguments.size() ? _arguments[index - 2] : nil;
}

bool Invocation::invoke() {
    // Cleared first, so a failed lookup does not leave the previous call's result.
    _returnValue = RuntimeValue();
    const RuntimeMethod* method = _target != nullptr ? _target->findClassMethod(_selector) : nullptr;
    if (method == nullptr) return false;
    _returnValue = method->invoke(_arguments);
    return true;
}

}  // namespace host
}  // namespace kite
