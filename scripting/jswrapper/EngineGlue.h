#pragma once

#include <cstdint>

#include <v8.h>

#include "scripting/jswrapper/Value.h"

namespace se {
namespace internal {

// Translation between engine values and se::Value, shared by every wrapper.
void argsFromJs(const v8::FunctionCallbackInfo<v8::Value>& info, ValueArray& out);
void valueFromJs(v8::Isolate* isolate, v8::Local<v8::Value> jsval, Value* out);
void valueToJs(v8::Isolate* isolate, const Value& value, v8::Local<v8::Value>* out);
template <typename ReturnValue>
inline void storeReturnValue(v8::Isolate* isolate, const Value& value, ReturnValue rv);
inline void setCallReturnValue(const Value& value, const v8::FunctionCallbackInfo<v8::Value>& info) {
    storeReturnValue(info.GetIsolate(), value, info.GetReturnValue());
}
inline void setPropertyReturnValue(const Value& value, const v8::PropertyCallbackInfo<v8::Value>& info) {
    storeReturnValue(info.GetIsolate(), value, info.GetReturnValue());
}
// Strings and objects; false when the engine cannot make the string.
bool returnValueHandle(v8::Isolate* isolate, const Value& value, v8::Local<v8::Value>* out);

// The native pointer bound to an engine object: internal field 0, or the record of the
// hidden "__kite_private_data" carrier; null when none.
void* nativePtrOfObject(v8::Isolate* isolate, v8::Local<v8::Value> jsval);
// The receiver of a call is always an object: the inline path of every bound call.
inline void* nativePtrOfObject(v8::Isolate* isolate, v8::Local<v8::Object> object);
void* carriedNativePtr(v8::Isolate* isolate, v8::Local<v8::Object> object);

// The machine's global object, which never has internal fields: calls of global
// functions (the most common receiver) skip asking the engine for the field count.
void rememberGlobalObject(v8::Isolate* isolate, v8::Local<v8::Object> global);
void forgetGlobalObject();

// Small integers are read without a call into the engine; false for anything else.
inline bool readSmallInteger(v8::Local<v8::Value> jsval, double* out);
inline bool readSmallInteger(v8::Local<v8::Value> jsval, int32_t* out);
// Any number (small integer or heap number); false for anything else.
inline bool readNumber(v8::Local<v8::Value> jsval, double* out);
// Learns how the isolate's heap numbers are laid out, when the machine starts.
void learnNumberLayout(v8::Isolate* isolate);

// The key of the hidden carrier property, made once per isolate.
v8::Local<v8::Private> privateDataKey(v8::Isolate* isolate);
void resetPrivateDataKey();

}  // namespace internal
}  // namespace se

#include "scripting/jswrapper/Object.h"

namespace se {
namespace internal {

template <typename ReturnValue>
inline void storeReturnValue(v8::Isolate* isolate, const Value& value, ReturnValue rv) {
    switch (value.getType()) {
        case Value::Type::Undefined: return;  // what an untouched return value already is
        case Value::Type::Null: rv.SetNull(); return;
        case Value::Type::Number: rv.Set(value.toNumber()); return;
        case Value::Type::Boolean: rv.Set(value.toBoolean()); return;
        default: break;
    }
    v8::Local<v8::Value> jsval;
    if (returnValueHandle(isolate, value, &jsval)) rv.Set(jsval);
}

// Forgets the remembered object layout; the engine calls it before every collection,
// the only time a layout can die or move.
void forgetInstanceLayout(v8::Isolate*, v8::GCType, v8::GCCallbackFlags);

struct GlueState {
    static inline v8::Global<v8::Object> globalObject;
    // The layout (the engine's map word) of an object known to have an internal field.
    // Objects of one layout share their field count, and a layout can only die or move
    // during a collection, so between two collections this spares the engine call that
    // counts the fields of every receiver of a class method.
    static inline v8::internal::Address instanceLayout = 0;
    // Counts the times layouts were forgotten, so caches of layouts kept elsewhere can
    // tell that theirs may be stale.
    static inline uint32_t layoutEpoch = 1;
    // The layout of the engine's heap numbers, whose value follows the layout word. It
    // lives in the engine's read-only space, so it never moves or dies while the isolate
    // lives; 0 until learnt, or when a sample number did not read back as laid out.
    static inline v8::internal::Address numberLayout = 0;
    static constexpr int kNumberValueOffset = v8::internal::Internals::kHeapObjectMapOffset +
                                              v8::internal::kApiTaggedSize;
};

inline v8::internal::Address layoutOf(v8::Local<v8::Object> object) {
    using Internals = v8::internal::Internals;
    const v8::internal::Address word = *reinterpret_cast<const v8::internal::Address*>(*object);
    return Internals::ReadTaggedPointerField(word, Internals::kHeapObjectMapOffset);
}

__attribute__((always_inline)) inline void* nativePtrOfObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
    if (GlueState::globalObject == object) {
        return Object::hasPrivateDataRecords() ? carriedNativePtr(isolate, object) : nullptr;
    }
    const v8::internal::Address layout = layoutOf(object);
    if (layout == GlueState::instanceLayout) return object->GetAlignedPointerFromInternalField(0);
    if (object->InternalFieldCount() > 0) {
        GlueState::instanceLayout = layout;
        return object->GetAlignedPointerFromInternalField(0);
    }
    return Object::hasPrivateDataRecords() ? carriedNativePtr(isolate, object) : nullptr;
}

inline bool readSmallInteger(v8::Local<v8::Value> jsval, double* out) {
    // The same tagged-word test the engine's own inline accessors make.
    using Internals = v8::internal::Internals;
    const v8::internal::Address word = *reinterpret_cast<const v8::internal::Address*>(*jsval);
    if (Internals::HasHeapObjectTag(word)) return false;
    *out = Internals::SmiValue(word);
    return true;
}

__attribute__((always_inline)) inline bool readSmallInteger(v8::Local<v8::Value> jsval, int32_t* out) {
    using Internals = v8::internal::Internals;
    const v8::internal::Address word = *reinterpret_cast<const v8::internal::Address*>(*jsval);
    if (Internals::HasHeapObjectTag(word)) return false;
    *out = Internals::SmiValue(word);
    return true;
}

__attribute__((always_inline)) inline bool readNumber(v8::Local<v8::Value> jsval, double* out) {
    using Internals = v8::internal::Internals;
    const v8::internal::Address word = *reinterpret_cast<const v8::internal::Address*>(*jsval);
    if (!Internals::HasHeapObjectTag(word)) {
        *out = Internals::SmiValue(word);
        return true;
    }
    if (Internals::ReadTaggedPointerField(word, Internals::kHeapObjectMapOffset) == GlueState::numberLayout) {
        *out = Internals::ReadRawField<double>(word, GlueState::kNumberValueOffset);
        return true;
    }
    // Another layout is not a number, once the number layout is known.
    if (GlueState::numberLayout != 0 || !jsval->IsNumber()) return false;
    *out = jsval.As<v8::Number>()->Value();
    return true;
}

}  // namespace internal
}  // namespace se
