#pragma once

// Conversions of the hand-written buffer members: what a failure there is reported as,
// and the arguments the device layer may take whatever script passes.

#include <cstdint>

#include "bindings/core/NativeObjects.h"
#include "bindings/core/StandardConversions.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexFormat.h"

namespace kite {
namespace bindings {

// A bound object or null, never refused: an object of another class gives null rather
// than its pointer read as a T.
template <typename T>
struct LenientNative {
    static bool from(const se::Value& v, T** out) {
        if (!nativeFromScript(v, out)) *out = nullptr;
        return true;
    }
};

// Any value as a 16-bit number (what is no number reads as 0).
struct AnyUint16 {
    static bool from(const se::Value& v, uint16_t* out) {
        *out = v.toUint16();
        return true;
    }
};

// The unsigned 32-bit conversion; a value it refuses counts as 0.
struct LenientUint32 {
    static bool from(const se::Value& v, uint32_t* out) {
        seval_to_uint32(v, out);
        return true;
    }
};

// A buffer field or byte offset: the standard conversion, refused as the offset is.
struct FieldValue {
    template <typename T>
    static bool from(const se::Value& v, T* out, const char** refusal) {
        const bool ok = StdArg<T>::from(v, out);
        if (!ok) *refusal = "Convert arg0 offset failed!";
        return ok;
    }
    template <typename T>
    static bool to(const T& value, se::Value* out) {
        return Std::to(value, out);
    }
};

// The format of a vertex buffer: a `VertexFormatNative` object, nothing else.
struct VertexFormatArg {
    static bool from(const se::Value& v, renderer::VertexFormat** out) {
        return nativeFromScript(v, out) && *out != nullptr;
    }
};

// What `_format` of a vertex buffer is assigned: an object whose "_nativeObj" is a
// `VertexFormatNative` object.
struct FormatHolderArg {
    static bool from(const se::Value& v, renderer::VertexFormat** out);
};

// An index type (GL_UNSIGNED_BYTE, _SHORT or _INT) as argument 1 of `init`: any other
// number would size the buffer with no bytes per index.
struct IndexFormatArg {
    static bool from(const se::Value& v, uint16_t* out, const char** refusal);
};

// The same for `_format` of an index buffer; what is no number is refused as every field is.
struct IndexFormatField {
    static bool from(const se::Value& v, uint16_t* out, const char** refusal);
    static bool to(uint16_t value, se::Value* out) { return Std::to(value, out); }
};

}  // namespace bindings
}  // namespace kite
