#pragma once

#include <cstdint>

#include <v8.h>

#include "bindings/core/KeptClass.h"
#include "scripting/jswrapper/EngineGlue.h"

namespace kite {
namespace bindings {

// The last receiver layout (the engine's map word) that passed one wrapper's class test.
// Engine objects of one layout that carry internal fields were all made from one class
// template, so between two collections a receiver of a remembered layout passes without
// a lookup. Objects without internal fields (script subclasses, whose native pointer sits
// in a hidden carrier) share layouts across classes and are never remembered.
struct ReceiverCache {
    v8::internal::Address layout = 0;
    uint32_t epoch = 0;
};

// Slow path: the receiver's script object must be of class expected or a subclass.
bool receiverIsOfClass(v8::Local<v8::Object> receiver, void* nativeThis, const se::Class* expected,
                       ReceiverCache* cache, v8::internal::Address layout);

// The native `this` of a method of the script class bound to T, or null when the receiver
// carries none, or carries an object of an unrelated class (which must not be read as a T).
template <typename T>
__attribute__((always_inline)) inline void* nativeThisOfClass(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                                              ReceiverCache* cache) {
    void* nativeThis = se::internal::nativePtrOfObject(isolate, receiver);
    if (nativeThis == nullptr) return nullptr;
    const v8::internal::Address layout = se::internal::layoutOf(receiver);
    if (layout == cache->layout && cache->epoch == se::internal::GlueState::layoutEpoch) return nativeThis;
    return receiverIsOfClass(receiver, nativeThis, KeptClass<T>::cls, cache, layout) ? nativeThis : nullptr;
}

}  // namespace bindings
}  // namespace kite
