#pragma once

#include <v8.h>

#include "scripting/jswrapper/Value.h"

namespace se {
namespace internal {

// Translation between engine values and se::Value, shared by every wrapper.
void argsFromJs(const v8::FunctionCallbackInfo<v8::Value>& info, ValueArray& out);
void valueFromJs(v8::Isolate* isolate, v8::Local<v8::Value> jsval, Value* out);
void argsToJs(v8::Isolate* isolate, const ValueArray& args, std::vector<v8::Local<v8::Value>>* out);
void valueToJs(v8::Isolate* isolate, const Value& value, v8::Local<v8::Value>* out);
void setCallReturnValue(const Value& value, const v8::FunctionCallbackInfo<v8::Value>& info);
void setPropertyReturnValue(const Value& value, const v8::PropertyCallbackInfo<v8::Value>& info);

// The native pointer bound to an engine object: internal field 0, or the record of the
// hidden "__kite_private_data" carrier; null when none.
void* nativePtrOfObject(v8::Isolate* isolate, v8::Local<v8::Value> jsval);

// The key of the hidden carrier property, made once per isolate.
v8::Local<v8::Private> privateDataKey(v8::Isolate* isolate);
void resetPrivateDataKey();

}  // namespace internal
}  // namespace se
