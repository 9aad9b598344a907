#include "scripting/jswrapper/BindingWrappers.h"

#include "scripting/jswrapper/ScriptOutcall.h"

namespace se {
namespace internal {

void invokeConstructor(const v8::FunctionCallbackInfo<v8::Value>& info, NativeFunction fn, Class* cls,
                       void (*finalizeCb)(void*), const char* name, const char* file, int line) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::HandleScope scope(isolate);
    // Called without `new`, `this` is not a fresh instance (it may be the global object),
    // so binding a native object to it would corrupt that object.
    if (!info.IsConstructCall()) {
        reportInvokeFailure(name, file, line);
        return;
    }
    ScopedArguments args(info);
    v8::Local<v8::Object> thisHandle = info.This();
    // A fresh internal field holds undefined, which must not read as a native pointer.
    if (thisHandle->InternalFieldCount() > 0) thisHandle->SetAlignedPointerInInternalField(0, nullptr);
    Object* thisObject = Object::_createJSObject(cls, thisHandle);
    thisObject->setFinalizeCallback(finalizeCb);
    {
        State state(thisObject, args.values());
        if (!fn(state)) reportInvokeFailure(name, file, line);
    }
    callScriptCtor(thisObject, args.values());
}

}  // namespace internal

namespace {

const ScriptOutcall kScriptCtor("bound constructors: this._ctor");

}  // namespace

void callScriptCtor(Object* object, const ValueArray& args) {
    // A bound object's creation reference belongs to its pairing, which script may end
    // from inside "_ctor" (a destroy), giving that reference back; an object the
    // constructor did not bind has no other owner and is given back here. The object is
    // held for the call, so what "_ctor" lets go of is read only after.
    const bool unbound = object->getPrivateData() == nullptr;
    {
        const Value held(object);
        kScriptCtor.callMethod(object, "_ctor", args);
        if (unbound && object->getPrivateData() == nullptr) object->decRef();
    }
}
}  // namespace se
