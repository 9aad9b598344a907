#pragma once

#include <cstddef>
#include <cstdint>

#include <v8.h>

#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/Value.h"

namespace se {

// The arguments of one bound call as the engine holds them, read one at a time. A
// binding body that converts each argument itself reads numbers (most arguments of a
// game's bound calls) straight from the engine's values and makes an se::Value only for
// the others, which spares the array of converted values and its release per call.
class CallArguments {
public:
    explicit CallArguments(const v8::FunctionCallbackInfo<v8::Value>& info) : _info(info) {}
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    size_t size() const { return static_cast<size_t>(_info.Length()); }

    // The argument i < size() when it is a number; false for any other kind.
    __attribute__((always_inline)) bool number(size_t i, double* out) const {
        return internal::readNumber(at(i), out);
    }

    // The argument i < size() when it is a small integer (enums, counts, ids and
    // locations mostly are), read without going through a double; false otherwise.
    __attribute__((always_inline)) bool smallInteger(size_t i, int32_t* out) const {
        return internal::readSmallInteger(at(i), out);
    }

    // The argument i < size() as the se::Value a bound call's argument array would hold.
    void value(size_t i, Value* out) const {
        internal::valueFromJs(_info.GetIsolate(), at(i), out);
    }

private:
    // Callers have checked the count, so the engine's own range test can go.
    __attribute__((always_inline)) v8::Local<v8::Value> at(size_t i) const {
        if (static_cast<int>(i) >= _info.Length()) __builtin_unreachable();
        return _info[static_cast<int>(i)];
    }

    const v8::FunctionCallbackInfo<v8::Value>& _info;
};

}  // namespace se
