/*
 * Switches one V8 handle between weak and strong by a reference count. While weak, collection of
 * the object leads to onWeak, which hands the stored native pointer to the finalize callback.
 */
#include "scripting/jswrapper/HandleHolder.h"

namespace se {

HandleHolder::~HandleHolder() { release(); }

void HandleHolder::init(v8::Isolate* isolate, v8::Local<v8::Object> object) {
    _isolate = isolate;
    _handle.Reset(isolate, object);
    _refs = 0;
    makeWeak();
}

v8::Local<v8::Object> HandleHolder::handle(v8::Isolate* isolate) const {
    if (_handle.IsEmpty()) return v8::Local<v8::Object>();
    return _handle.Get(isolate);
}

void HandleHolder::wrap(void* nativeObj) {
    _nativeObj = nativeObj;
    if (_handle.IsEmpty()) return;
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _handle.Get(_isolate);
    if (object->InternalFieldCount() > 0) object->SetAlignedPointerInInternalField(0, nativeObj);
}

void HandleHolder::makeWeak() {
    _handle.SetWeak(this, onWeak, v8::WeakCallbackType::kParameter);
}

void HandleHolder::ref() {
    // Only the step from 0 to 1 changes the handle; further references just count.
    if (!_handle.IsEmpty() && _refs == 0) _handle.ClearWeak();
    ++_refs;
}

void HandleHolder::unref() {
    if (_refs <= 0) return;
    --_refs;
    if (_refs == 0 && !_handle.IsEmpty()) makeWeak();
}

// Drops the handle without running the finalize callback.
void HandleHolder::release() {
    _handle.Reset();
    _refs = 0;
}

void HandleHolder::onWeak(const v8::WeakCallbackInfo<HandleHolder>& info) {
    HandleHolder* holder = info.GetParameter();
    // V8 requires the handle to be reset inside its weak callback, so this precedes the early
    // return.
    holder->_handle.Reset();
    // The callback may delete the holder's owner: nothing of the holder is read after it.
    if (holder->_finalizeCb == nullptr) return;
    ++_dispatchDepth;
    holder->_finalizeCb(holder->_nativeObj);
    --_dispatchDepth;
}

}  // namespace se
