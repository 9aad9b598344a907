#pragma once

// Engine callbacks around a binding body, for bindings written as tables: the table
// mechanism above this layer supplies a Body type per row, and these templates turn it
// into the engine's callback, so a bound call stays one inlined function and no layer
// above this one sees engine types.
//
// A Body provides, as needed by the callback it is used with:
//   static void* nativeThis(const se::CallReceiver&);   // function, getter, setter
//   static void call(se::State&);                       // function, getter, setter
//   static void call(se::State&, const se::CallArguments&);  // function reading the engine's
//                                                        // arguments itself (State holds none)
//   static void call(const se::CallArguments&);          // the same for a function that needs
//                                                        // no receiver and answers nothing
//   static void construct(se::Object*, const se::ValueArray&);  // constructors
//   static void refuse();                               // constructors: a call that cannot construct

#include <v8.h>

#include <type_traits>
#include <utility>

#include "scripting/jswrapper/ArgumentPool.h"
#include "scripting/jswrapper/CallArguments.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ReceiverCheck.h"
#include "scripting/jswrapper/State.h"

namespace se {

// The object a bound call was made on, as a binding body sees it.
class CallReceiver {
public:
    CallReceiver(v8::Isolate* isolate, v8::Local<v8::Object> object, internal::ReceiverCache* cache)
        : _isolate(isolate), _object(object), _cache(cache) {}

    // The native object it carries, whatever its class.
    void* native() const { return internal::nativePtrOfObject(_isolate, _object); }
    // The native object when the receiver is of class expected or a subclass, else null.
    __attribute__((always_inline)) void* nativeOfClass(const Class* expected) const {
        return internal::nativeThisOfClass(_isolate, _object, expected, _cache);
    }

private:
    v8::Isolate* _isolate;
    v8::Local<v8::Object> _object;
    internal::ReceiverCache* _cache;
};

namespace callbacks {

template <typename Body, typename = void>
struct ReadsCallArguments : std::false_type {};
template <typename Body>
struct ReadsCallArguments<Body, std::void_t<decltype(Body::call(std::declval<State&>(),
                                                                std::declval<const CallArguments&>()))>>
    : std::true_type {};

template <typename Body, typename = void>
struct ReadsArgumentsOnly : std::false_type {};
template <typename Body>
struct ReadsArgumentsOnly<Body, std::void_t<decltype(Body::call(std::declval<const CallArguments&>()))>>
    : std::true_type {};

template <typename Body>
void function(const v8::FunctionCallbackInfo<v8::Value>& info) {
    static internal::ReceiverCache receivers;
    if constexpr (ReadsArgumentsOnly<Body>::value) {
        // No call state to make and no result to store: the engine's return value is
        // undefined until set.
        Body::call(CallArguments(info));
    } else if constexpr (ReadsCallArguments<Body>::value) {
        State state(Body::nativeThis(CallReceiver(info.GetIsolate(), info.This(), &receivers)));
        Body::call(state, CallArguments(info));
        internal::setCallReturnValue(state.rval(), info);
    } else {
        internal::ScopedArguments args(info);
        State state(Body::nativeThis(CallReceiver(info.GetIsolate(), info.This(), &receivers)), args.values());
        Body::call(state);
        internal::setCallReturnValue(state.rval(), info);
    }
}

template <typename Body>
void getter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
    static internal::ReceiverCache receivers;
    State state(Body::nativeThis(CallReceiver(info.GetIsolate(), info.This(), &receivers)));
    Body::call(state);
    internal::setPropertyReturnValue(state.rval(), info);
}

template <typename Body>
void setter(v8::Local<v8::Name>, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<void>& info) {
    static internal::ReceiverCache receivers;
    internal::ScopedArguments args(info.GetIsolate(), value);
    State state(Body::nativeThis(CallReceiver(info.GetIsolate(), info.This(), &receivers)), args.values());
    Body::call(state);
}

// The script object of class cls made on the engine's fresh instance.
inline Object* adoptInstance(Class* cls, v8::Local<v8::Object> self) {
    // A fresh internal field holds undefined, which must not read as a native pointer.
    if (self->InternalFieldCount() > 0) self->SetAlignedPointerInInternalField(0, nullptr);
    return Object::_createJSObject(cls, self);
}

// Script `new`.
template <typename Body>
void constructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
    // Called without `new`, `this` is not a fresh instance (it may be the global object).
    if (!info.IsConstructCall()) {
        Body::refuse();
        return;
    }
    internal::ScopedArguments args(info);
    Body::construct(adoptInstance(Body::cls(), info.This()), args.values());
}

// Whether the class's prototype is on the prototype chain of `self`, as `instanceof` asks.
inline bool inheritsFrom(v8::Local<v8::Object> self, const Class* cls) {
    const Object* proto = cls->getProto();
    if (proto == nullptr) return false;
    const v8::Local<v8::Object> wanted = proto->_getJSObject();
    for (v8::Local<v8::Value> link = self->GetPrototype(); link->IsObject(); link = link.As<v8::Object>()->GetPrototype()) {
        if (link == wanted) return true;
    }
    return false;
}

// The "ctor" of classes extended from script: `this` is the subclass instance. Any other
// receiver (a plain object, the global object of a call without one) is refused, so no
// native object is bound to what is not an instance of the class.
template <typename Body>
void scriptConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (!inheritsFrom(info.This(), Body::cls())) {
        Body::refuse();
        return;
    }
    internal::ScopedArguments args(info);
    void* bound = internal::nativePtrOfObject(info.GetIsolate(), info.This());
    if (bound == nullptr) {
        Body::construct(adoptInstance(Body::cls(), info.This()), args.values());
        return;
    }
    // Called again on an object that carries a native object: that one is let go as its
    // finalizer would let it go, then a new one is bound, so none is orphaned.
    Object* paired = Object::getObjectWithPtr(bound);
    if (paired == nullptr) {
        Body::refuse();
        return;
    }
    if (paired->_getJSObject() == info.This() && paired->getClass() == Body::cls() &&
        paired->releaseNativeForRebinding()) {
        Body::construct(paired, args.values());
    } else {
        Body::refuse();
    }
    paired->decRef();
}

}  // namespace callbacks
}  // namespace se
