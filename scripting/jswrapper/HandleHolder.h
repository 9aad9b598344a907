#pragma once

#include <v8.h>

namespace se {

// The engine handle of one script object. Weak unless referenced, so the engine may
// collect the object; then the finalize callback gets the wrapped native pointer.
class HandleHolder {
public:
    using FinalizeCallback = void (*)(void* nativeObj);

    HandleHolder() = default;
    ~HandleHolder();
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;

    void init(v8::Isolate* isolate, v8::Local<v8::Object> object);
    // Empty once the engine collected the object or the machine was torn down.
    v8::Local<v8::Object> handle(v8::Isolate* isolate) const;
    bool isReleased() const { return _handle.IsEmpty(); }
    // Stores the pointer in internal field 0 (the object must have one) and for the
    // finalize callback; null unbinds.
    void wrap(void* nativeObj);
    void* nativeObj() const { return _nativeObj; }
    void setFinalizeCallback(FinalizeCallback cb) { _finalizeCb = cb; }
    void ref();
    void unref();
    void release();

    // True while the engine reports collected objects: then another collected object's
    // report may still be on its way, and its holder must stay where it is.
    static bool isDispatchingWeakCallbacks() { return _dispatchDepth > 0; }

private:
    static void onWeak(const v8::WeakCallbackInfo<HandleHolder>& info);
    static inline int _dispatchDepth = 0;
    void makeWeak();

    int _refs = 0;
    v8::Global<v8::Object> _handle;
    void* _nativeObj = nullptr;
    FinalizeCallback _finalizeCb = nullptr;
    v8::Isolate* _isolate = nullptr;
};

}  // namespace se
