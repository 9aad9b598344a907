#pragma once

// How the values of the Spine runtime cross into script: its strings (null when never
// set), its vectors (a new array on every call), its objects handed out by reference
// (paired and rooted like pointers), its enumerations (unsigned numbers), and the named
// conversions the Spine tables use where the standard ones do not fit.

#include <cstdint>
#include <type_traits>

#include "bindings/core/ScriptTypeOf.h"
#include "bindings/core/StandardConversions.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"
#include "spine/runtime/BlendMode.h"
#include "spine/runtime/MixBlend.h"
#include "spine/runtime/PositionMode.h"
#include "spine/runtime/RotateMode.h"
#include "spine/runtime/SpacingMode.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/TransformMode.h"
#include "spine/runtime/Vector.h"

namespace kite {
namespace bindings {

template <typename T>
struct IsSpineVector : std::false_type {};
template <typename E>
struct IsSpineVector<spine::Vector<E>> : std::true_type {};

// A runtime object (not one of the runtime's strings or vectors).
template <typename T>
inline constexpr bool isSpineRuntimeObject = std::is_base_of<spine::SpineObject, T>::value &&
                                             !std::is_same<T, spine::String>::value && !IsSpineVector<T>::value;

// A string that never received characters is null; one set to "" is the empty string.
bool spineStringToScript(const spine::String& text, se::Value* out);
// An array of strings only; anything else empties the list and fails.
bool seval_to_spine_Vector_String(const se::Value& v, spine::Vector<spine::String>* out);
bool spine_Vector_String_to_seval(const spine::Vector<spine::String>& v, se::Value* out);

// The paired script object of a runtime object (made and rooted on first use).
template <typename T>
bool spineObjectToScript(T* native, se::Value* out) {
    return nativeToScriptObject(const_cast<std::remove_cv_t<T>*>(native), out, Pairing::Root);
}

inline bool spineElementToScript(float value, se::Value* out) {
    out->setFloat(value);
    return true;
}
inline bool spineElementToScript(int value, se::Value* out) { return int32_to_seval(value, out); }
inline bool spineElementToScript(unsigned short value, se::Value* out) { return int32_to_seval(value, out); }
inline bool spineElementToScript(const spine::String& value, se::Value* out) { return spineStringToScript(value, out); }
template <typename T>
bool spineElementToScript(T* value, se::Value* out) {
    return spineObjectToScript(value, out);
}

// A new array, one element per entry in order; undefined when an element cannot be
// made or stored.
template <typename E>
bool spineVectorToScriptArray(const spine::Vector<E>& vector, se::Value* out) {
    const auto size = static_cast<uint32_t>(vector.size());
    se::Object* array = se::Object::createArrayObject(size);
    if (array == nullptr) {
        out->setUndefined();
        return false;
    }
    array->root();
    bool ok = true;
    for (uint32_t i = 0; i < size && ok; ++i) {
        se::Value element;
        ok = spineElementToScript(vector[i], &element) && array->setArrayElement(i, element);
    }
    array->unroot();
    if (ok) {
        out->setObject(array);
    } else {
        out->setUndefined();
    }
    array->decRef();
    return ok;
}

// Script array of bound objects to runtime pointers, appended to what the list holds.
// Every element must be an object of T's class (or carry no native object, giving null).
template <typename T>
bool scriptArrayToSpineVector(const se::Value& v, spine::Vector<T*>* out) {
    uint32_t length = 0;
    if (!v.isObject() || !v.toObject()->getArrayLength(&length)) {
        out->clear();
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        se::Value element;
        T* native = nullptr;
        if (!v.toObject()->getArrayElement(i, &element) || !element.isObject() ||
            (element.toObject()->getPrivateData() != nullptr && !nativeFromScript(element, &native))) {
            out->clear();
            return false;
        }
        out->add(native);
    }
    return true;
}

template <>
struct ScriptTypeOf<spine::String> {
    static constexpr const char* name = "string";
};
template <>
struct ScriptTypeOf<spine::Vector<spine::String>> {
    static constexpr const char* name = "string[]";
};

template <>
struct StdArg<spine::String> {
    static bool from(const se::Value& v, spine::String* out) {
        *out = v.toStringForce().c_str();
        return true;
    }
};

template <>
struct StdArg<spine::Vector<spine::String>> {
    static bool from(const se::Value& v, spine::Vector<spine::String>* out) {
        return seval_to_spine_Vector_String(v, out);
    }
};

template <typename T>
struct StdArg<spine::Vector<T*>> {
    static bool from(const se::Value& v, spine::Vector<T*>* out) { return scriptArrayToSpineVector(v, out); }
};

// The runtime's enumerations come in as unsigned numbers, stored without a range check
// (a negative number gives 0, a boolean 0 or 1); each has `unsigned` as its fixed type,
// so a number past its names is still a value of it.
#define KITE_SPINE_ENUM_ARG(Enum)                                         \
    template <>                                                           \
    struct StdArg<Enum> {                                                 \
        static bool from(const se::Value& v, Enum* out) {                 \
            uint32_t value = 0;                                           \
            const bool ok = seval_to_uint32(v, &value);                   \
            *out = static_cast<Enum>(value);                              \
            return ok;                                                    \
        }                                                                 \
    }
KITE_SPINE_ENUM_ARG(spine::TransformMode);
KITE_SPINE_ENUM_ARG(spine::MixBlend);
KITE_SPINE_ENUM_ARG(spine::BlendMode);
KITE_SPINE_ENUM_ARG(spine::PositionMode);
KITE_SPINE_ENUM_ARG(spine::SpacingMode);
KITE_SPINE_ENUM_ARG(spine::RotateMode);
#undef KITE_SPINE_ENUM_ARG

template <>
struct StdResult<spine::String> {
    static bool to(const spine::String& value, se::Value* out) { return spineStringToScript(value, out); }
};

template <typename E>
struct StdResult<spine::Vector<E>> {
    static bool to(const spine::Vector<E>& value, se::Value* out) { return spineVectorToScriptArray(value, out); }
};

// Runtime objects handed out by reference (a bone's data, a mesh's colour) pair by
// their address like pointers.
template <typename T>
struct StdResult<T, std::enable_if_t<isSpineRuntimeObject<T>>> {
    static bool to(const T& value, se::Value* out) { return spineObjectToScript(&value, out); }
};

// ---- conversions the Spine tables name ----

// An object the runtime cannot do without: null and undefined are refused.
struct AsPresentObject {
    template <typename T>
    static bool from(const se::Value& v, T** out) {
        return nativeFromScript(v, out) && *out != nullptr;
    }
};

// A size as the runtime takes it: any number, truncated; a negative one wraps to a huge
// index that the runtime's own bounds answer (no element, nothing changed).
struct AsWrappedSize {
    template <typename T>
    static bool from(const se::Value& v, T* out) {
        long value = 0;
        const bool ok = seval_to_long(v, &value);
        *out = static_cast<T>(value);
        return ok;
    }
    template <typename T>
    static bool to(const T& value, se::Value* out) {
        return uint32_to_seval(static_cast<uint32_t>(value), out);
    }
};

// What an operation that checks its receiver's state answers: done, or refused as a
// failed conversion (" : Error processing arguments").
struct Accepted {
    bool ok;
};
template <typename T>
struct CheckedValue {
    T value;
    bool ok;
};

template <>
struct StdResult<Accepted> {
    static bool to(Accepted accepted, se::Value*) { return accepted.ok; }
};

template <typename T>
struct StdResult<CheckedValue<T>> {
    static bool to(const CheckedValue<T>& checked, se::Value* out) {
        if (!checked.ok) return false;
        if constexpr (std::is_pointer<T>::value) {
            return spineObjectToScript(checked.value, out);
        } else {
            return Std::to(checked.value, out);
        }
    }
};

}  // namespace bindings
}  // namespace kite
