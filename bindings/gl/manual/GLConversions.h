#pragma once

// The argument kinds of the `gl` functions that the standard conversions do not cover:
// pixel and buffer data, number arrays, enums that must be given, 16-bit booleans, and
// results that are script values already.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bindings/core/StandardConversions.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {
namespace webgl {

// Pixel or buffer data: the bytes of a typed array or ArrayBuffer, used in place for
// the call only; undefined and null give none.
struct GLData {
    uint8_t* data = nullptr;
    int32_t byteLength = 0;
    bool given = false;  // a typed array or ArrayBuffer, possibly empty
};

// Typed array (its viewed bytes), ArrayBuffer (all of it), undefined or null (no data);
// any other object prints "JSB_get_arraybufferview_dataptr: isn't a typed array!\n".
bool JSB_get_arraybufferview_dataptr(const se::Value& v, GLsizei* byteLength, void** data);

struct AsGLData {
    static bool from(const se::Value& v, GLData* out);
};

// The second argument of bufferData: a size in bytes (no data), or the data itself.
struct BufferSource {
    GLsizeiptr size = 0;
    const void* data = nullptr;
};
struct AsBufferSource {
    static bool from(const se::Value& v, BufferSource* out);
};

// A number array of 32-bit elements: a copy of a script Array, or the bytes of a typed
// array or ArrayBuffer read as 32-bit values (the element type is not looked at).
template <typename E>
struct NumberArrayArg {
    const E* data = nullptr;
    uint32_t count = 0;
    bool owned = false;
    std::vector<E> copy;  // the elements of a script Array; freed with the argument
};

bool seval_to_float_array(const se::Value& v, NumberArrayArg<float>* out);
bool seval_to_int_array(const se::Value& v, NumberArrayArg<int32_t>* out);

struct AsFloatArray {
    static bool from(const se::Value& v, NumberArrayArg<float>* out) { return seval_to_float_array(v, out); }
};
struct AsIntArray {
    static bool from(const se::Value& v, NumberArrayArg<int32_t>* out) { return seval_to_int_array(v, out); }
};

// An enum that must be given: undefined or null set INVALID_ENUM before the other
// arguments' conversions count.
struct RequiredEnum {
    GLenum value = 0;
    bool missing = false;
    GLenum errorBeforeConversion() const { return missing ? GL_INVALID_ENUM : GL_NO_ERROR; }
};
struct AsRequiredEnum {
    static bool from(const se::Value& v, RequiredEnum* out);
};

// The index offset of drawElements: a number converts as GLint; anything else is 0.
struct IndexOffset {
    int32_t value = 0;
};
struct AsIndexOffset {
    static bool from(const se::Value& v, IndexOffset* out);
};

// A result that is a script value already (a new WebGL object, a number or null).
struct AsScriptValue {
    static bool to(const se::Value& value, se::Value* out) {
        *out = value;
        return true;
    }
};
// The same, null from the moment the count is right.
struct NullUnlessSet : AsScriptValue {
    static void preset(se::Value* out) { out->setNull(); }
};
// An unsigned number, 0 from the moment the count is right.
struct ZeroUnlessSet {
    static void preset(se::Value* out) { out->setUint32(0); }
    static bool to(uint32_t value, se::Value* out) {
        out->setUint32(value);
        return true;
    }
};

}  // namespace webgl

// The kinds above are the standard conversions of their native types, so a `gl`
// function's row names none.
template <>
struct StdArg<webgl::GLData> : webgl::AsGLData {};
template <>
struct StdArg<webgl::NumberArrayArg<float>> : webgl::AsFloatArray {};
template <>
struct StdArg<webgl::NumberArrayArg<int32_t>> : webgl::AsIntArray {};
template <>
struct StdArg<webgl::BufferSource> : webgl::AsBufferSource {};
template <>
struct StdArg<webgl::IndexOffset> : webgl::AsIndexOffset {};
template <>
struct StdArg<webgl::RequiredEnum> : webgl::AsRequiredEnum {};

}  // namespace bindings
}  // namespace kite
