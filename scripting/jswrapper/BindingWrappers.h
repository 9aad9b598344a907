#pragma once

#include <cstdio>

#include <v8.h>

#include "scripting/jswrapper/ArgumentPool.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/State.h"

// Every bound native function is a plain `bool fn(se::State&)`; these macros make the
// engine callback around it, one line per binding:
//
//   static bool js_kite_Foo_bar(se::State& s) { ... }
//   SE_BIND_FUNC(js_kite_Foo_bar)
//   cls->defineFunction("bar", _SE(js_kite_Foo_bar));
//
// _SE(name) names the generated callback; SE_DECLARE_* declare it for other files.
// The failure lines name `kMessageSource`, the source path of the binding's module, which
// every file that binds declares (never the build's own file name: log readers compare
// these lines across machines).

#define _SE(name) name##Registry

#define SE_DECLARE_FUNC(name) void name##Registry(const v8::FunctionCallbackInfo<v8::Value>& v8args)
#define SE_BIND_FUNC(name)                                                              \
    void name##Registry(const v8::FunctionCallbackInfo<v8::Value>& v8args) {            \
        ::se::internal::invokeFunction(v8args, name, #name, kMessageSource, __LINE__);        \
    }

// cls is the variable holding the binding's se::Class; finalizeName names a function
// bound with SE_BIND_FINALIZE_FUNC.
#define SE_BIND_CTOR(name, cls, finalizeName)                                                    \
    void name##Registry(const v8::FunctionCallbackInfo<v8::Value>& v8args) {                     \
        ::se::internal::invokeConstructor(v8args, name, cls, _SE(finalizeName), #name, kMessageSource, \
                                          __LINE__);                                             \
    }

#define SE_DECLARE_FINALIZE_FUNC(name) void name##Registry(void* nativeThisObject)
#define SE_BIND_FINALIZE_FUNC(name)                                                        \
    void name##Registry(void* nativeThisObject) {                                          \
        ::se::internal::invokeFinalizer(nativeThisObject, name, #name, kMessageSource, __LINE__); \
    }

#define SE_BIND_PROP_GET(name)                                                                           \
    void name##Registry(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& v8args) {        \
        ::se::internal::invokeGetter(v8args, name, #name, kMessageSource, __LINE__);                           \
    }

#define SE_BIND_PROP_SET(name)                                                                             \
    void name##Registry(v8::Local<v8::Name>, v8::Local<v8::Value> newValue,                                \
                        const v8::PropertyCallbackInfo<void>& v8args) {                                    \
        ::se::internal::invokeSetter(v8args, newValue, name, #name, kMessageSource, __LINE__);                   \
    }

namespace se {

// The last step of constructing a bound object: its script "_ctor" with the constructor's
// arguments, then the object's creation reference given back when nothing bound it.
void callScriptCtor(Object* object, const ValueArray& args);

namespace internal {

using NativeFunction = bool (*)(State&);

// Each bound callback is its wrapper shape inlined around one native function.
#define SE_WRAPPER_INLINE inline __attribute__((always_inline))

inline void reportInvokeFailure(const char* name, const char* file, int line) {
    fprintf(stderr, "[ERROR] Failed to invoke %s, location: %s:%d\n", name, file, line);
    fflush(stderr);
}

// The engine runs every callback inside a handle scope of its own, which releases the
// wrapper's handles when the callback returns; the hot wrappers open no second one.

SE_WRAPPER_INLINE void invokeFunction(const v8::FunctionCallbackInfo<v8::Value>& info, NativeFunction fn, const char* name,
                           const char* file, int line) {
    v8::Isolate* isolate = info.GetIsolate();
    ScopedArguments args(info);
    void* nativeThis = nativePtrOfObject(isolate, info.This());
    State state(nativeThis, args.values());
    if (!fn(state)) reportInvokeFailure(name, file, line);
    setCallReturnValue(state.rval(), info);
}

SE_WRAPPER_INLINE void invokeGetter(const v8::PropertyCallbackInfo<v8::Value>& info, NativeFunction fn, const char* name,
                         const char* file, int line) {
    v8::Isolate* isolate = info.GetIsolate();
    State state(nativePtrOfObject(isolate, info.This()));
    if (!fn(state)) reportInvokeFailure(name, file, line);
    setPropertyReturnValue(state.rval(), info);
}

SE_WRAPPER_INLINE void invokeSetter(const v8::PropertyCallbackInfo<void>& info, v8::Local<v8::Value> newValue,
                         NativeFunction fn, const char* name, const char* file, int line) {
    v8::Isolate* isolate = info.GetIsolate();
    ScopedArguments args(isolate, newValue);
    State state(nativePtrOfObject(isolate, info.This()), args.values());
    if (!fn(state)) reportInvokeFailure(name, file, line);
}

void invokeConstructor(const v8::FunctionCallbackInfo<v8::Value>& info, NativeFunction fn, Class* cls,
                       void (*finalizeCb)(void*), const char* name, const char* file, int line);

inline void invokeFinalizer(void* nativeThis, NativeFunction fn, const char* name, const char* file, int line) {
    if (nativeThis == nullptr) return;
    ScriptEngine* engine = ScriptEngine::getInstance();
    engine->setGarbageCollecting(true);
    State state(nativeThis);
    if (!fn(state)) reportInvokeFailure(name, file, line);
    engine->setGarbageCollecting(false);
}

}  // namespace internal
}  // namespace se
