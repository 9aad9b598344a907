#pragma once

#include <cstdint>

#include <v8.h>

#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/EngineGlue.h"

namespace se {

// True when cls is expected or inherits from it.
inline bool isSameOrSubclass(const Class* cls, const Class* expected) {
    for (; cls != nullptr; cls = cls->getParentClass()) {
        if (cls == expected) return true;
    }
    return false;
}

namespace internal {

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
bool receiverIsOfClass(v8::Local<v8::Object> receiver, void* nativeThis, const Class* expected, ReceiverCache* cache,
                       v8::internal::Address layout);

// The native `this` of a method of class expected, or null when the receiver carries
// none, or carries an object of an unrelated class (which must not be read as one of
// expected's). A null expected (a class the binding frame did not register) cannot be
// told apart: its receivers pass.
__attribute__((always_inline)) inline void* nativeThisOfClass(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                                              const Class* expected, ReceiverCache* cache) {
    void* nativeThis = nativePtrOfObject(isolate, receiver);
    if (nativeThis == nullptr) return nullptr;
    const v8::internal::Address layout = layoutOf(receiver);
    if (layout == cache->layout && cache->epoch == GlueState::layoutEpoch) return nativeThis;
    return receiverIsOfClass(receiver, nativeThis, expected, cache, layout) ? nativeThis : nullptr;
}

}  // namespace internal
}  // namespace se
