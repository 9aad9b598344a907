#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <v8.h>

#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/Value.h"

namespace se {
namespace internal {


// Argument arrays reused across wrapper calls, one per nesting depth (a binding may call
// script that calls another binding), so a bound call allocates nothing once warm.
class ArgumentPool {
public:
    static ValueArray& acquire() {
        if (_depth == _arrays.size()) grow();
        return *_arrays[_depth++];
    }
    // Gives back the innermost array; its values (and their references) are released.
    static void release() { _arrays[--_depth]->clear(); }

private:
    static void grow();

    static inline std::vector<std::unique_ptr<ValueArray>> _arrays;
    static inline size_t _depth = 0;
};

// The arguments of one call, converted from the engine's; calls without arguments use
// the shared empty array and touch no pool.
class ScopedArguments {
public:
    __attribute__((always_inline)) explicit ScopedArguments(const v8::FunctionCallbackInfo<v8::Value>& info) {
        const int count = info.Length();
        if (count == 0) return;
        _values = &ArgumentPool::acquire();
        v8::Isolate* isolate = info.GetIsolate();
        for (int i = 0; i < count; ++i) {
            v8::Local<v8::Value> jsval = info[i];
            _values->emplace_back();
            // Numbers are most arguments of a game's bound calls: no detour for them.
            double number = 0;
            if (readNumber(jsval, &number)) {
                _values->back().setNumber(number);
            } else {
                valueFromJs(isolate, jsval, &_values->back());
            }
        }
    }
    // A setter's single new value.
    ScopedArguments(v8::Isolate* isolate, v8::Local<v8::Value> value) : _values(&ArgumentPool::acquire()) {
        _values->emplace_back();
        valueFromJs(isolate, value, &_values->back());
    }
    ~ScopedArguments() {
        if (_values != &EmptyValueArray) ArgumentPool::release();
    }
    ScopedArguments(const ScopedArguments&) = delete;
    ScopedArguments& operator=(const ScopedArguments&) = delete;
    const ValueArray& values() const { return *_values; }

private:
    ValueArray* _values = const_cast<ValueArray*>(&EmptyValueArray);
};

}  // namespace internal
}  // namespace se
