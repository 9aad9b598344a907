/*
 * Converts values between V8 and se::Value, and finds the native pointer behind a script object.
 * Objects cross over as se::Object wrappers, looked up by native pointer first and created only
 * when that finds none. The private key and the layouts in GlueState belong to one isolate, so
 * they are reset when its machine goes and learnt again for the next.
 */
#include "scripting/jswrapper/EngineGlue.h"

#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/PrivateDataRecord.h"

namespace se {
namespace internal {

namespace {
v8::Global<v8::Private> gPrivateDataKey;
v8::Isolate* gPrivateDataKeyIsolate = nullptr;

void wrapEngineObject(v8::Isolate* isolate, v8::Local<v8::Object> object, Value* out) {
    Object* seObj = nullptr;
    void* nativePtr = nativePtrOfObject(isolate, object);
    if (nativePtr != nullptr) seObj = Object::getObjectWithPtr(nativePtr);
    if (seObj == nullptr) seObj = Object::_createJSObject(nullptr, object);
    out->setObject(seObj, true);
    // One reference is given up whichever branch supplied the wrapper, and only after the Value
    // has been set from it.
    seObj->decRef();
}
}  // namespace

v8::Local<v8::Private> privateDataKey(v8::Isolate* isolate) {
    if (gPrivateDataKeyIsolate != isolate || gPrivateDataKey.IsEmpty()) {
        // ForApi returns the same private symbol for the same name within one isolate, so a key
        // made again after a reset still finds carriers stored earlier.
        gPrivateDataKey.Reset(isolate, v8::Private::ForApi(isolate, v8::String::NewFromUtf8Literal(
                                                                         isolate, "__kite_private_data")));
        gPrivateDataKeyIsolate = isolate;
    }
    return gPrivateDataKey.Get(isolate);
}

void rememberGlobalObject(v8::Isolate* isolate, v8::Local<v8::Object> global) {
    GlueState::globalObject.Reset(isolate, global);
}

// Checks the assumed memory layout before readNumber relies on it: the sample must be a heap
// object, and the raw double after its map word must read back as 0.1. If either test fails the
// layout stays 0, and readNumber asks V8 about heap values instead.
void learnNumberLayout(v8::Isolate* isolate) {
    using Internals = v8::internal::Internals;
    GlueState::numberLayout = 0;
    v8::HandleScope scope(isolate);
    // Not a small integer, and a value no layout word or pointer looks like.
    constexpr double kSample = 0.1;
    const v8::Local<v8::Number> sample = v8::Number::New(isolate, kSample);
    const v8::internal::Address word = *reinterpret_cast<const v8::internal::Address*>(*sample);
    if (!Internals::HasHeapObjectTag(word)) return;
    if (Internals::ReadRawField<double>(word, GlueState::kNumberValueOffset) != kSample) return;
    GlueState::numberLayout = Internals::ReadTaggedPointerField(word, Internals::kHeapObjectMapOffset);
}

void forgetGlobalObject() {
    GlueState::globalObject.Reset();
    GlueState::instanceLayout = 0;
    GlueState::numberLayout = 0;
    ++GlueState::layoutEpoch;  // the machine's layouts die with it
}

// Unlike forgetGlobalObject, this keeps numberLayout, which a collection does not move.
void forgetInstanceLayout(v8::Isolate*, v8::GCType, v8::GCCallbackFlags) {
    GlueState::instanceLayout = 0;
    ++GlueState::layoutEpoch;
}

void resetPrivateDataKey() {
    gPrivateDataKey.Reset();
    gPrivateDataKeyIsolate = nullptr;
}

void* nativePtrOfObject(v8::Isolate* isolate, v8::Local<v8::Value> jsval) {
    if (!jsval->IsObject()) return nullptr;
    return nativePtrOfObject(isolate, jsval.As<v8::Object>());
}

// Follows the private property to the carrier object, its internal field 0 to the record, and the
// record to the data. An object without the property yields undefined, which the IsObject test
// turns into null.
void* carriedNativePtr(v8::Isolate* isolate, v8::Local<v8::Object> object) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Private> key = privateDataKey(isolate);
    v8::Local<v8::Value> carrier;
    if (!object->GetPrivate(context, key).ToLocal(&carrier) || !carrier->IsObject()) return nullptr;
    v8::Local<v8::Object> carrierObject = carrier.As<v8::Object>();
    if (carrierObject->InternalFieldCount() == 0) return nullptr;
    auto* record = static_cast<PrivateDataRecord*>(carrierObject->GetAlignedPointerFromInternalField(0));
    return record != nullptr ? record->data : nullptr;
}

// A value that matches no branch, such as a Symbol, leaves out as it was.
void valueFromJs(v8::Isolate* isolate, v8::Local<v8::Value> jsval, Value* out) {
    if (jsval->IsUndefined()) {
        out->setUndefined();
    } else if (jsval->IsNull()) {
        out->setNull();
    } else if (jsval->IsNumber()) {
        out->setNumber(jsval.As<v8::Number>()->Value());
    } else if (jsval->IsString()) {
        v8::String::Utf8Value utf8(isolate, jsval);
        // The explicit length keeps text with embedded zero characters whole; a failed conversion
        // becomes an empty string.
        out->setString(*utf8 != nullptr ? std::string(*utf8, utf8.length()) : std::string());
    } else if (jsval->IsBoolean()) {
        out->setBoolean(jsval.As<v8::Boolean>()->Value());
    } else if (jsval->IsObject()) {
        wrapEngineObject(isolate, jsval.As<v8::Object>(), out);
    }
}

void argsFromJs(const v8::FunctionCallbackInfo<v8::Value>& info, ValueArray& out) {
    v8::Isolate* isolate = info.GetIsolate();
    const int count = info.Length();
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) valueFromJs(isolate, info[i], &out[static_cast<size_t>(i)]);
}

void valueToJs(v8::Isolate* isolate, const Value& value, v8::Local<v8::Value>* out) {
    switch (value.getType()) {
        case Value::Type::Undefined: *out = v8::Undefined(isolate); break;
        case Value::Type::Null: *out = v8::Null(isolate); break;
        case Value::Type::Number: *out = v8::Number::New(isolate, value.toNumber()); break;
        case Value::Type::Boolean: *out = v8::Boolean::New(isolate, value.toBoolean()); break;
        case Value::Type::String: {
            const std::string& text = value.toString();
            v8::Local<v8::String> str;
            if (v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                        static_cast<int>(text.size()))
                    .ToLocal(&str)) {
                *out = str;
            } else {
                *out = v8::Local<v8::Value>();
            }
            break;
        }
        case Value::Type::Object: *out = value.toObject()->_getJSObject(); break;
    }
}

// On false the caller must not use the handle. Only a failed string throws in script; an empty
// object handle just returns false, and storeReturnValue then leaves the result undefined.
bool returnValueHandle(v8::Isolate* isolate, const Value& value, v8::Local<v8::Value>* out) {
    valueToJs(isolate, value, out);
    // A string too long for the engine must not become a silent undefined.
    if (out->IsEmpty() && value.isString()) {
        isolate->ThrowException(v8::Exception::RangeError(
            v8::String::NewFromUtf8Literal(isolate, "native string too long for script")));
        return false;
    }
    return !out->IsEmpty();
}

}  // namespace internal
}  // namespace se
