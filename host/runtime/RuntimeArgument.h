#pragma once

#include <string>
#include <type_traits>

#include "host/runtime/RuntimeValue.h"

namespace kite {
namespace host {

// How a C++ parameter or result type meets the class runtime: its type code, and the
// conversions between it and a RuntimeValue. The registration templates build method
// signatures and call thunks from these, so a method is registered with its C++ type.
template <typename T, typename Enable = void>
struct RuntimeArgument;

template <typename T>
struct RuntimeScalarArgument {
    static T from(const RuntimeValue& value) {
        if constexpr (std::is_same<T, bool>::value) {
            return value.toBool();
        } else if constexpr (std::is_floating_point<T>::value) {
            return static_cast<T>(value.toDouble());
        } else if constexpr (std::is_signed<T>::value) {
            return static_cast<T>(value.toInt64());
        } else {
            return static_cast<T>(value.toUInt64());
        }
    }
    static RuntimeValue to(T value) { return RuntimeValue(value); }
};

#define KITE_RUNTIME_SCALAR_ARGUMENT(type, code)                                  \
    template <>                                                                   \
    struct RuntimeArgument<type> : RuntimeScalarArgument<type> {                  \
        static constexpr const char* kTypeCode = code;                            \
    };
KITE_RUNTIME_SCALAR_ARGUMENT(bool, "B")
KITE_RUNTIME_SCALAR_ARGUMENT(int8_t, "c")
KITE_RUNTIME_SCALAR_ARGUMENT(uint8_t, "C")
KITE_RUNTIME_SCALAR_ARGUMENT(int16_t, "s")
KITE_RUNTIME_SCALAR_ARGUMENT(uint16_t, "S")
KITE_RUNTIME_SCALAR_ARGUMENT(int32_t, "i")
KITE_RUNTIME_SCALAR_ARGUMENT(uint32_t, "I")
KITE_RUNTIME_SCALAR_ARGUMENT(int64_t, "q")
KITE_RUNTIME_SCALAR_ARGUMENT(uint64_t, "Q")
KITE_RUNTIME_SCALAR_ARGUMENT(float, "f")
KITE_RUNTIME_SCALAR_ARGUMENT(double, "d")
#undef KITE_RUNTIME_SCALAR_ARGUMENT

// A text object parameter. Whatever object arrives is read as text, as a method that
// takes a text object would read a boxed number by its description.
template <>
struct RuntimeArgument<std::string> {
    static constexpr const char* kTypeCode = "@";
    static std::string from(const RuntimeValue& value) { return value.toString(); }
    static RuntimeValue to(const std::string& value) { return RuntimeValue(value); }
};

// Any object, as it arrives.
template <>
struct RuntimeArgument<RuntimeValue> {
    static constexpr const char* kTypeCode = "@";
    static RuntimeValue from(const RuntimeValue& value) { return value; }
    static RuntimeValue to(const RuntimeValue& value) { return value; }
};

template <>
struct RuntimeArgument<RuntimeObjectPtr> {
    static constexpr const char* kTypeCode = "@";
    static RuntimeObjectPtr from(const RuntimeValue& value) { return value.getObject(); }
    static RuntimeValue to(const RuntimeObjectPtr& value) { return RuntimeValue(value); }
};

template <>
struct RuntimeArgument<void> {
    static constexpr const char* kTypeCode = "v";
};

template <typename T>
using RuntimeArgumentOf = RuntimeArgument<std::remove_cv_t<std::remove_reference_t<T>>>;

}  // namespace host
}  // namespace kite
