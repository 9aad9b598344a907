#pragma once

#include <cstddef>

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
        return internal::readNumber(_info[static_cast<int>(i)], out);
    }

    // The argument i < size() as the se::Value a bound call's argument array would hold.
    void value(size_t i, Value* out) const {
        internal::valueFromJs(_info.GetIsolate(), _info[static_cast<int>(i)], out);
    }

private:
    const v8::FunctionCallbackInfo<v8::Value>& _info;
};

}  // namespace se
