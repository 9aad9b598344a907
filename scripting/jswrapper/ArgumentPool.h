#pragma once

#include <memory>
#include <vector>

#include "scripting/jswrapper/Value.h"

namespace se {
namespace internal {

// Argument arrays reused across wrapper calls, one per nesting depth (a binding may call
// script that calls another binding), so a bound call allocates nothing once warm.
class ArgumentPool {
public:
    static ValueArray& acquire() {
        auto& arrays = instance();
        if (_depth == arrays.size()) {
            arrays.emplace_back(new ValueArray());
            arrays.back()->reserve(10);
        }
        return *arrays[_depth++];
    }
    // Gives back the innermost array; its values (and their references) are released.
    static void release() { instance()[--_depth]->clear(); }

private:
    static std::vector<std::unique_ptr<ValueArray>>& instance() {
        static std::vector<std::unique_ptr<ValueArray>> arrays;
        return arrays;
    }
    static inline size_t _depth = 0;
};

// The pooled arguments of one call, given back when the call returns.
class ScopedArguments {
public:
    ScopedArguments() : _values(ArgumentPool::acquire()) {}
    ~ScopedArguments() { ArgumentPool::release(); }
    ScopedArguments(const ScopedArguments&) = delete;
    ScopedArguments& operator=(const ScopedArguments&) = delete;
    ValueArray& values() { return _values; }

private:
    ValueArray& _values;
};

}  // namespace internal
}  // namespace se
