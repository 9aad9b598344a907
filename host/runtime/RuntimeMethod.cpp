/*
 * Runs a method after filling its parameter list to the length and types the signature declares.
 */
#include "host/runtime/RuntimeMethod.h"

namespace kite {
namespace host {

RuntimeValue RuntimeMethod::invoke(const Parameters& parameters) const {
    const size_t declared = _signature.getNumberOfArguments() - 2;
    Parameters complete;
    complete.reserve(declared);
    // callWith reads parameters[I] without a bounds check, so gaps are filled here: codes "i" and
    // "@" called with the one value 5 pass 5 and nil. Surplus values are dropped.
    for (size_t i = 0; i < declared; ++i) {
        const std::string& typeCode = _signature.getArgumentTypeAtIndex(i + 2);
        complete.push_back(i < parameters.size() && !parameters[i].isNil() ? parameters[i]
                                                                          : RuntimeValue::zeroOf(typeCode));
    }
    return _implementation(complete);
}

}  // namespace host
}  // namespace kite
