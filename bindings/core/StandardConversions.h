#pragma once

// The conversion of each native parameter and result type that a table row uses unless
// it names another (see README.md). A conversion is a type with
//   template <typename T> static bool from(const se::Value&, T* out);   // arguments
//   template <typename T> static bool to(const T& value, se::Value* out); // results
// `Std` picks the standard one by the native type; the others are the named variants
// a row may ask for.

#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "bindings/core/NativeObjects.h"
#include "bindings/core/NumberConversions.h"
#include "bindings/core/ScriptConversions.h"

namespace kite {
namespace bindings {

template <typename T, typename = void>
struct StdArg {
    static_assert(sizeof(T) == 0, "no standard conversion for this parameter type: name one in the row");
};

template <typename T, typename = void>
struct StdResult {
    static_assert(sizeof(T) == 0, "no standard conversion for this result type: name one in the row");
};

#define KITE_STD_ARG(Type, function) \
    template <>                      \
    struct StdArg<Type> {            \
        static bool from(const se::Value& v, Type* out) { return function(v, out); } \
    }
#define KITE_STD_RESULT(Type, function) \
    template <>                         \
    struct StdResult<Type> {            \
        static bool to(const Type& value, se::Value* out) { return function(value, out); } \
    }

// Scalars also say what they make of a number (`fromNumber`) and of a small integer
// (`fromSmallInteger`), for bodies that read numbers straight from the engine's
// arguments; both give what `from` gives that number.
#define KITE_STD_NUMBER_ARG(Type, function, numberForm, integerForm)                       \
    template <>                                                                            \
    struct StdArg<Type> {                                                                  \
        static bool from(const se::Value& v, Type* out) { return function(v, out); }       \
        static bool fromNumber(double v, Type* out) { return numberForm(v, out); }         \
        static bool fromSmallInteger(int32_t v, Type* out) { return integerForm(v, out); } \
    }

KITE_STD_NUMBER_ARG(int32_t, seval_to_int32, integerFromNumber<int32_t>, integerFromSmallInteger<int32_t>);
KITE_STD_NUMBER_ARG(uint32_t, seval_to_uint32, integerFromNumber<uint32_t>, integerFromSmallInteger<uint32_t>);
KITE_STD_NUMBER_ARG(uint16_t, seval_to_uint16, integerFromNumber<uint16_t>, integerFromSmallInteger<uint16_t>);
KITE_STD_NUMBER_ARG(int8_t, seval_to_int8, integerFromNumber<int8_t>, integerFromSmallInteger<int8_t>);
KITE_STD_NUMBER_ARG(uint8_t, seval_to_uint8, integerFromNumber<uint8_t>, integerFromSmallInteger<uint8_t>);
KITE_STD_ARG(bool, seval_to_boolean);
KITE_STD_NUMBER_ARG(float, seval_to_float, floatFromNumber, floatFromSmallInteger);
KITE_STD_NUMBER_ARG(double, seval_to_double, doubleFromNumber, doubleFromSmallInteger);
KITE_STD_ARG(long, seval_to_long);
KITE_STD_ARG(std::string, seval_to_std_string);
KITE_STD_ARG(kite::Vec2, seval_to_Vec2);
KITE_STD_ARG(kite::Vec3, seval_to_Vec3);
KITE_STD_ARG(kite::Size, seval_to_Size);
KITE_STD_ARG(kite::Rect, seval_to_Rect);
KITE_STD_ARG(kite::Mat4, seval_to_Mat4);
KITE_STD_ARG(kite::Value, seval_to_kitevalue);
KITE_STD_ARG(kite::ValueMap, seval_to_kitevaluemap);
KITE_STD_ARG(kite::ValueVector, seval_to_kitevaluevector);
KITE_STD_ARG(std::vector<std::string>, seval_to_std_vector_string);
KITE_STD_ARG(kite::Data, seval_to_Data);

// Sizes, counts and indices: a negative number names no element and is refused, as is
// one the native type cannot hold, instead of wrapping into a huge unsigned value.
template <>
struct StdArg<unsigned long> {
    static bool from(const se::Value& v, unsigned long* out) {
        long value = 0;
        const bool ok = seval_to_long(v, &value) && value >= 0;
        *out = ok ? static_cast<unsigned long>(value) : 0;
        return ok;
    }
};

// 16-bit signed parameters keep the low bits of the 32-bit conversion.
template <>
struct StdArg<int16_t> {
    static bool from(const se::Value& v, int16_t* out) {
        int32_t value = 0;
        const bool ok = seval_to_int32(v, &value);
        *out = static_cast<int16_t>(value);
        return ok;
    }
};

// Enumerations: the 32-bit conversion, cast (a 16-bit enumeration keeps the low bits).
template <typename E>
struct StdArg<E, std::enable_if_t<std::is_enum<E>::value>> {
    static bool from(const se::Value& v, E* out) {
        int32_t value = 0;
        const bool ok = seval_to_int32(v, &value);
        *out = static_cast<E>(value);
        return ok;
    }
};

// The script value itself, for operations that look at it as it is.
template <>
struct StdArg<se::Value> {
    static bool from(const se::Value& v, se::Value* out) {
        *out = v;
        return true;
    }
};

// Pointers to bound classes.
template <typename T>
struct StdArg<T*, std::enable_if_t<std::is_class<T>::value>> {
    static bool from(const se::Value& v, T** out) { return nativeFromScript(v, out); }
};

KITE_STD_RESULT(int32_t, int32_to_seval);
KITE_STD_RESULT(uint32_t, uint32_to_seval);
KITE_STD_RESULT(int16_t, int16_to_seval);
KITE_STD_RESULT(uint8_t, uint8_to_seval);
KITE_STD_RESULT(bool, boolean_to_seval);
KITE_STD_RESULT(float, float_to_seval);
KITE_STD_RESULT(double, double_to_seval);
KITE_STD_RESULT(long, long_to_seval);
KITE_STD_RESULT(std::string, std_string_to_seval);
KITE_STD_RESULT(kite::Vec2, Vec2_to_seval);
KITE_STD_RESULT(kite::Vec3, Vec3_to_seval);
KITE_STD_RESULT(kite::Vec4, Vec4_to_seval);
KITE_STD_RESULT(kite::Size, Size_to_seval);
KITE_STD_RESULT(kite::Rect, Rect_to_seval);
KITE_STD_RESULT(kite::Mat4, Mat4_to_seval);
KITE_STD_RESULT(kite::Value, kitevalue_to_seval);
KITE_STD_RESULT(kite::ValueMap, kitevaluemap_to_seval);
KITE_STD_RESULT(kite::ValueVector, kitevaluevector_to_seval);
KITE_STD_RESULT(std::vector<std::string>, std_vector_string_to_seval);
KITE_STD_RESULT(kite::Data, Data_to_seval);

#undef KITE_STD_ARG
#undef KITE_STD_RESULT

// Unsigned 16-bit results widen to 32 bits (65535 stays 65535).
template <>
struct StdResult<uint16_t> {
    static bool to(uint16_t value, se::Value* out) { return int32_to_seval(value, out); }
};

template <>
struct StdResult<unsigned long> {
    static bool to(unsigned long value, se::Value* out) {
        return long_to_seval(static_cast<long>(value > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX : value), out);
    }
};

template <typename E>
struct StdResult<E, std::enable_if_t<std::is_enum<E>::value>> {
    static bool to(E value, se::Value* out) { return int32_to_seval(static_cast<int32_t>(value), out); }
};

// Objects of bound classes: the paired script object, or a new one of the class bound to
// the object's own type holding one reference.
template <typename T>
struct StdResult<T*, std::enable_if_t<std::is_class<T>::value>> {
    static bool to(T* value, se::Value* out) { return nativeToScriptObject(value, out); }
};

// ---- conversions a row may name ----

// The standard conversion of the native type.
struct Std {
    template <typename T>
    static bool from(const se::Value& v, T* out) {
        return StdArg<T>::from(v, out);
    }
    // Only for the types whose standard conversion has a number form.
    template <typename T>
    static auto fromNumber(double v, T* out) -> decltype(StdArg<T>::fromNumber(v, out)) {
        return StdArg<T>::fromNumber(v, out);
    }
    template <typename T>
    static auto fromSmallInteger(int32_t v, T* out) -> decltype(StdArg<T>::fromSmallInteger(v, out)) {
        return StdArg<T>::fromSmallInteger(v, out);
    }
    template <typename T>
    static bool to(const T& value, se::Value* out) {
        return StdResult<std::remove_cv_t<T>>::to(value, out);
    }
};

// Through the signed 32-bit conversion whatever the native integer type.
struct AsInt32 {
    template <typename T>
    static bool from(const se::Value& v, T* out) {
        int32_t value = 0;
        const bool ok = seval_to_int32(v, &value);
        *out = static_cast<T>(value);
        return ok;
    }
    template <typename T>
    static bool to(const T& value, se::Value* out) {
        return int32_to_seval(static_cast<int32_t>(value), out);
    }
};

struct AsUint32 {
    template <typename T>
    static bool from(const se::Value& v, T* out) {
        uint32_t value = 0;
        const bool ok = seval_to_uint32(v, &value);
        *out = static_cast<T>(value);
        return ok;
    }
    template <typename T>
    static bool to(const T& value, se::Value* out) {
        return uint32_to_seval(static_cast<uint32_t>(value), out);
    }
};

// A 16-bit result read as signed (65535 gives -1).
struct AsInt16 {
    template <typename T>
    static bool to(const T& value, se::Value* out) {
        return int16_to_seval(static_cast<int16_t>(value), out);
    }
};

// A count, size or index of any integer type: the 64-bit conversion, refused when
// negative or beyond what the native type holds.
struct AsCount {
    template <typename T>
    static bool from(const se::Value& v, T* out) {
        long value = 0;
        bool ok = seval_to_long(v, &value) && value >= 0;
        if (ok && static_cast<unsigned long>(value) > static_cast<unsigned long>(std::numeric_limits<T>::max())) {
            ok = false;
        }
        *out = ok ? static_cast<T>(value) : T();
        return ok;
    }
};

// A new script object of the class kept for T holding one reference, for natives that
// are new by construction (results of factory functions).
struct AsNewObject {
    template <typename T>
    static bool to(T* native, se::Value* out) {
        if (native == nullptr) {
            out->setNull();
            return true;
        }
        se::Object* object = se::Object::createObjectWithClass(KeptClass<T>::cls);
        if (object == nullptr) return false;
        if constexpr (std::is_base_of<Ref, T>::value) native->retain();
        object->setPrivateData(native);
        out->setObject(object);
        return true;
    }
};

// The one script object of a process-wide instance, of the class kept for T: made and
// rooted on first use, found afterwards.
struct AsSingletonObject {
    template <typename T>
    static bool to(T* native, se::Value* out) {
        bool created = false;
        const bool ok = nativeToScriptObject(native, KeptClass<T>::cls, out, Pairing::Retain, &created);
        // Rooted once for the machine's life, not once per call.
        if (created) out->toObject()->root();
        return ok;
    }
};

}  // namespace bindings
}  // namespace kite
