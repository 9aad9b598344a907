/*
 * Turns script values into the pointers, sizes and numbers that GL calls take. Binary data is
 * passed on in place: JSB_get_arraybufferview_dataptr finds the bytes, AsGLData adds whether a
 * value was given, and AsBufferSource builds on that but also takes a plain size. Number lists go
 * through numberArrayOf, which copies script arrays and points into binary ones. Pointers to
 * binary data are borrowed, so they are good only while the script object keeps its bytes.
 */
#include "bindings/gl/manual/GLConversions.h"

#include <climits>
#include <cstdio>

#include "bindings/core/ScriptConversions.h"
#include "scripting/jswrapper/Object.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

// A view's byte length as the 32-bit length GL takes; longer views are refused, as GL
// could not be told their size.
bool bytesOfObject(se::Object* object, uint8_t** data, size_t* length) {
    if (object->isTypedArray()) return object->getTypedArrayData(data, length);
    if (object->isArrayBuffer()) return object->getArrayBufferData(data, length);
    return false;
}

bool isBinaryObject(se::Object* object) { return object->isTypedArray() || object->isArrayBuffer(); }

// Binary input is taken as elements of E without conversion, so a caller must pass a view that
// already holds that type; only script arrays go through convert.
template <typename E, typename Convert>
bool numberArrayOf(const se::Value& v, NumberArrayArg<E>* out, Convert convert) {
    *out = NumberArrayArg<E>{};
    if (!v.isObject()) return false;
    se::Object* object = v.toObject();
    if (object->isArray()) {
        uint32_t length = 0;
        if (!kite::bindings::walkableArrayLength(object, &length) || length == 0) {
            fputs("Failed to get array data", stderr);
            fflush(stderr);
            return false;
        }
        out->copy.resize(length);
        se::Value element;
        for (uint32_t i = 0; i < length; ++i) {
            // An element that cannot be read becomes 0, which keeps the later ones at their own
            // index.
            out->copy[i] = object->getArrayElement(i, &element) ? convert(element) : E{};
        }
        // Taken after the resize, since data points into the storage of copy.
        out->data = out->copy.data();
        out->count = length;
        out->owned = true;
        return true;
    }
    if (!isBinaryObject(object)) return false;
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (!bytesOfObject(object, &bytes, &length) || length == 0) {
        fputs("Failed to get typed array data", stderr);
        fflush(stderr);
        return false;
    }
    out->data = reinterpret_cast<const E*>(bytes);
    // E is 4 bytes wide in both uses below: 16 bytes give 4 elements, and an 18-byte buffer also
    // gives 4, its last 2 bytes left out.
    out->count = static_cast<uint32_t>(length / 4 > UINT32_MAX ? UINT32_MAX : length / 4);
    return true;
}

}  // namespace

// Null and undefined succeed with no data; on failure both outputs stay untouched, so callers set
// them beforehand.
bool JSB_get_arraybufferview_dataptr(const se::Value& v, GLsizei* byteLength, void** data) {
    if (v.isNullOrUndefined()) {
        *byteLength = 0;
        *data = nullptr;
        return true;
    }
    if (!v.isObject()) return false;
    se::Object* object = v.toObject();
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (!isBinaryObject(object)) {
        fputs("JSB_get_arraybufferview_dataptr: isn't a typed array!\n", stderr);
        fflush(stderr);
        return false;
    }
    if (!bytesOfObject(object, &bytes, &length) || length > static_cast<size_t>(INT32_MAX)) return false;
    *byteLength = static_cast<GLsizei>(length);
    *data = bytes;
    return true;
}

bool AsGLData::from(const se::Value& v, GLData* out) {
    *out = GLData{};
    void* data = nullptr;
    GLsizei length = 0;
    if (!JSB_get_arraybufferview_dataptr(v, &length, &data)) return false;
    out->data = static_cast<uint8_t*>(data);
    out->byteLength = length;
    // Tells a missing value from an empty view, as both have length 0.
    out->given = !v.isNullOrUndefined();
    return true;
}

bool AsBufferSource::from(const se::Value& v, BufferSource* out) {
    *out = BufferSource{};
    // A number is a size without data: 64 gives size 64 and leaves data at its default.
    if (v.isNumber()) {
        int32_t size = 0;
        const bool ok = seval_to_int32(v, &size);
        out->size = size;
        return ok;
    }
    GLData data;
    if (!AsGLData::from(v, &data)) return false;
    out->size = data.byteLength;
    out->data = data.data;
    return true;
}

bool seval_to_float_array(const se::Value& v, NumberArrayArg<float>* out) {
    return numberArrayOf(v, out, [](const se::Value& e) { return e.toFloat(); });
}

bool seval_to_int_array(const se::Value& v, NumberArrayArg<int32_t>* out) {
    return numberArrayOf(v, out, [](const se::Value& e) { return e.toInt32(); });
}

bool AsRequiredEnum::from(const se::Value& v, RequiredEnum* out) {
    *out = RequiredEnum{};
    // A missing value is no conversion failure; the flag leaves the response to the caller.
    if (v.isNullOrUndefined()) {
        out->missing = true;
        return true;
    }
    return seval_to_uint32(v, &out->value);
}

bool AsIndexOffset::from(const se::Value& v, IndexOffset* out) {
    *out = IndexOffset{};
    // A value that is not a number passes and keeps the default offset.
    return !v.isNumber() || seval_to_int32(v, &out->value);
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
