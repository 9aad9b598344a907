#include "scripting/jswrapper/BindingWrappers.h"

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
    Value ctorFunction;
    if (thisObject->getProperty("_ctor", &ctorFunction) && ctorFunction.isObject() &&
        ctorFunction.toObject()->isFunction()) {
        ctorFunction.toObject()->call(args.values(), thisObject);
    }
    // A bound object's creation reference belongs to the native-to-script map; an
    // object the constructor did not bind has no other owner and is given back here.
    if (thisObject->getPrivateData() == nullptr) thisObject->decRef();
}

}  // namespace internal
}  // namespace se
