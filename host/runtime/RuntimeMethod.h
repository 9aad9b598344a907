#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "host/runtime/MethodSignature.h"
#include "host/runtime/RuntimeArgument.h"
#include "host/runtime/RuntimeValue.h"

namespace kite {
namespace host {

// One method of the class runtime: its signature and what it runs. Parameters arrive
// without the receiver and the selector; one that was never set holds the zero of its
// type code.
class RuntimeMethod {
public:
    using Parameters = std::vector<RuntimeValue>;
    using Implementation = std::function<RuntimeValue(const Parameters&)>;

    RuntimeMethod(MethodSignature signature, Implementation implementation)
        : _signature(std::move(signature)), _implementation(std::move(implementation)) {}

    // A method whose signature and conversions come from the C++ types of the callable.
    template <typename R, typename... A>
    static RuntimeMethod fromFunction(std::function<R(A...)> function) {
        MethodSignature signature(RuntimeArgumentOf<R>::kTypeCode, {RuntimeArgumentOf<A>::kTypeCode...});
        return RuntimeMethod(std::move(signature), [function](const Parameters& parameters) {
            return callWith(function, parameters, std::index_sequence_for<A...>{});
        });
    }

    const MethodSignature& getSignature() const { return _signature; }
    RuntimeValue invoke(const Parameters& parameters) const;

private:
    template <typename R, typename... A, size_t... I>
    static RuntimeValue callWith(const std::function<R(A...)>& function, const Parameters& parameters,
                                 std::index_sequence<I...>) {
        if constexpr (std::is_void<R>::value) {
            function(RuntimeArgumentOf<A>::from(parameters[I])...);
            return RuntimeValue();
        } else {
            return RuntimeArgumentOf<R>::to(function(RuntimeArgumentOf<A>::from(parameters[I])...));
        }
    }

    MethodSignature _signature;
    Implementation _implementation;
};

}  // namespace host
}  // namespace kite
