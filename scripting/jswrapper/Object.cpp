/*
 * Wraps V8 objects for native code and binds native pointers to them, so that a script object's
 * collection can finalize its native partner. A pointer goes into the script object's internal
 * field or, when it has none, into a record held by a hidden carrier object; the pointer table
 * then leads from the pointer back to its wrapper. Collection reports enter through the finalize
 * callbacks, which run the native finalizer and drop the table's reference. The isolate must be
 * set and setup() called before objects are created, and cleanup() ends that period. Methods that
 * touch script need the isolate and give a neutral result without it.
 */
#include "scripting/jswrapper/Object.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/CtorCreatedNativePtrMap.h"
#include "scripting/jswrapper/EngineGlue.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/PrivateDataRecord.h"
#include "scripting/jswrapper/ScriptEngine.h"
#include "scripting/jswrapper/EngineSourcePaths.h"

namespace se {

// Null before setIsolate() and again after cleanup(). Methods test it first, so a wrapper that
// outlives the engine can still be called and released.
v8::Isolate* Object::_isolate = nullptr;
// Exists only between setup() and cleanup(). Users check for null because a wrapper may be
// destroyed after cleanup() has deleted the set.
std::unordered_set<Object*>* Object::_liveObjects = nullptr;
// Counts the private data records that are allocated and not yet freed; attachNativePtr() raises
// it, freeRecord() and privateDataCarrierFinalize() lower it.
size_t Object::_recordCount = 0;
// Objects whose last reference went while weak callbacks were being dispatched. They have no
// references left, so deleteDeferredObjects() deletes them directly instead of calling decRef().
std::vector<Object*> Object::_deferredDeletes;
// Zero keeps the pointer table's own order during cleanup; another value seeds the shuffle in
// finalizeEveryPairing().
uint32_t Object::_cleanupOrderSeed = 0;

namespace {

// cleanup() recognises carriers by comparing class names with this text, so it has to match the
// name the private data class is registered under.
constexpr const char* kPrivateDataClassName = "__PrivateData";

v8::Local<v8::Context> currentContext(v8::Isolate* isolate) { return isolate->GetCurrentContext(); }

// Fails when V8 cannot create the string, for instance because it is too long. The caller must
// have a handle scope open, as for the other helpers here that return handles.
bool makeName(v8::Isolate* isolate, const char* name, v8::Local<v8::String>* out) {
    return v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kNormal).ToLocal(out);
}

// A hidden property lives under the private symbol of its name, which no script can spell.
enum class PropertyKind { Visible, Hidden };

// Returns false for a missing property and leaves *out alone, while a property that exists and
// holds undefined gives true. That is why existence is asked before the value is read.
bool readProperty(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, PropertyKind kind,
                  Value* out) {
    v8::Local<v8::String> key;
    if (object.IsEmpty() || !makeName(isolate, name, &key)) return false;
    v8::Local<v8::Context> context = currentContext(isolate);
    v8::Local<v8::Value> result;
    if (kind == PropertyKind::Hidden) {
        v8::Local<v8::Private> hidden = v8::Private::ForApi(isolate, key);
        if (!object->HasPrivate(context, hidden).FromMaybe(false)) return false;
        if (!object->GetPrivate(context, hidden).ToLocal(&result)) return false;
    } else {
        // Has follows the prototype chain, so inherited properties count as present. Either call
        // can run script through a proxy or a getter; an exception there yields an empty result
        // and ends as false.
        if (!object->Has(context, key).FromMaybe(false)) return false;
        if (!object->Get(context, key).ToLocal(&result)) return false;
    }
    internal::valueFromJs(isolate, result, out);
    return true;
}

bool writeProperty(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, PropertyKind kind,
                   const Value& value) {
    v8::Local<v8::String> key;
    v8::Local<v8::Value> jsval;
    // The conversion can leave the handle empty, which is tested below together with the object
    // itself, so nothing is written for a value that has no script counterpart.
    internal::valueToJs(isolate, value, &jsval);
    if (object.IsEmpty() || jsval.IsEmpty() || !makeName(isolate, name, &key)) return false;
    v8::Local<v8::Context> context = currentContext(isolate);
    if (kind == PropertyKind::Hidden) {
        return object->SetPrivate(context, v8::Private::ForApi(isolate, key), jsval).FromMaybe(false);
    }
    return object->Set(context, key, jsval).FromMaybe(false);
}

// The object's own property names but its symbols, indices as numbers.
bool ownPropertyNames(v8::Local<v8::Context> context, v8::Local<v8::Object> object, v8::PropertyFilter filter,
                      v8::Local<v8::Array>* names) {
    // Keeping indices as numbers lets callers tell elements from named properties: for an array,
    // element 3 arrives as the number 3 and "length" as a string. The caller's filter is combined
    // with the one that skips symbols.
    return object
        ->GetPropertyNames(context, v8::KeyCollectionMode::kOwnOnly,
                           static_cast<v8::PropertyFilter>(filter | v8::SKIP_SYMBOLS), v8::IndexFilter::kIncludeIndices,
                           v8::KeyConversionMode::kKeepNumbers)
        .ToLocal(names);
}

// The one-byte types share the default branch. The result divides a byte length into an element
// count in createTypedArray().
size_t elementSize(Object::TypedArrayType type) {
    switch (type) {
        case Object::TypedArrayType::INT16:
        case Object::TypedArrayType::UINT16: return 2;
        case Object::TypedArrayType::INT32:
        case Object::TypedArrayType::UINT32:
        case Object::TypedArrayType::FLOAT32: return 4;
        case Object::TypedArrayType::FLOAT64: return 8;
        default: return 1;
    }
}

// The length counts elements, not bytes, and the view starts at offset 0. The default branch makes
// a Float64Array, so a type without a case of its own must be turned away beforehand, as
// createTypedArray() does.
v8::Local<v8::Object> newTypedArrayView(Object::TypedArrayType type, v8::Local<v8::ArrayBuffer> buffer,
                                        size_t length) {
    switch (type) {
        case Object::TypedArrayType::INT8: return v8::Int8Array::New(buffer, 0, length);
        case Object::TypedArrayType::INT16: return v8::Int16Array::New(buffer, 0, length);
        case Object::TypedArrayType::INT32: return v8::Int32Array::New(buffer, 0, length);
        case Object::TypedArrayType::UINT8: return v8::Uint8Array::New(buffer, 0, length);
        case Object::TypedArrayType::UINT16: return v8::Uint16Array::New(buffer, 0, length);
        case Object::TypedArrayType::UINT32: return v8::Uint32Array::New(buffer, 0, length);
        case Object::TypedArrayType::FLOAT32: return v8::Float32Array::New(buffer, 0, length);
        default: return v8::Float64Array::New(buffer, 0, length);
    }
}

// Copies the data, so the caller keeps ownership of its own memory. Null data gives a zeroed
// buffer of the requested size, and an empty buffer is left alone because its storage may be null.
v8::Local<v8::ArrayBuffer> newFilledArrayBuffer(v8::Isolate* isolate, const void* data, size_t byteLength) {
    v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, byteLength);
    void* storage = buffer->GetBackingStore()->Data();
    if (byteLength > 0 && storage != nullptr) {
        if (data != nullptr) {
            memcpy(storage, data, byteLength);
        } else {
            memset(storage, 0, byteLength);
        }
    }
    return buffer;
}

}  // namespace

// Leaves the holder empty and the object unregistered; _createJSObject() does both, so a wrapper
// built in another way would be missing from the live set.
Object::Object(Class* cls) : _cls(cls) {}

Object::~Object() {
    // Only an object that was never mapped can still hold its record here.
    freeRecord(_internalData);
    // However many root() calls are outstanding, they share a single strong hold on the handle, so
    // one unref() balances them.
    if (_rootCount > 0) _holder.unref();
    if (_liveObjects != nullptr) _liveObjects->erase(this);
    _holder.release();
}

// A finalizer may let go of objects the same collection found dead; the engine still
// holds their pending reports, which point at their holders, so those objects are
// deleted when the collection is over.
void Object::onLastReference() {
    // A deferral is needed only while the engine is reporting dead objects and this holder's own
    // handle is still in place. In other cases the object can go at once.
    if (HandleHolder::isDispatchingWeakCallbacks() && !_holder.isReleased()) {
        // The report may still arrive for this holder. Without a callback it cannot start a
        // finalizer for an object that has no references left.
        _holder.setFinalizeCallback(nullptr);
        // Tells cleanup() that the last reference is already gone, so that it does not call
        // decRef() on this object again.
        _deletionDeferred = true;
        _deferredDeletes.push_back(this);
        return;
    }
    delete this;
}

void Object::deleteDeferredObjects() {
    // The list is moved out first because a destructor can drop a carrier's last reference and so
    // defer another object; that push must not touch the vector being walked.
    std::vector<Object*> deleting = std::move(_deferredDeletes);
    _deferredDeletes.clear();
    for (Object* object : deleting) delete object;
}

// ---- creation ----

Object* Object::_createJSObject(Class* cls, v8::Local<v8::Object> object) {
    // Each creation function ends here, with a handle scope already open. The caller receives the
    // new wrapper's first reference, which passes to the pointer table once setPrivateData() maps
    // the object.
    Object* seObj = new Object(cls);
    seObj->_holder.init(_isolate, object);
    // This default suits objects that carry the native pointer themselves; attachNativePtr()
    // replaces it on carriers, whose holders wrap a record instead.
    seObj->_holder.setFinalizeCallback(onHolderFinalize);
    if (_liveObjects != nullptr) _liveObjects->insert(seObj);
    return seObj;
}

Object* Object::createPlainObject() {
    if (_isolate == nullptr) return nullptr;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    return _createJSObject(nullptr, v8::Object::New(_isolate));
}

Object* Object::createArrayObject(size_t length) {
    if (_isolate == nullptr) return nullptr;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    return _createJSObject(nullptr, v8::Array::New(_isolate, static_cast<int>(length)));
}

Object* Object::createArrayBufferObject(const void* data, size_t byteLength) {
    if (_isolate == nullptr) return nullptr;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    return _createJSObject(nullptr, newFilledArrayBuffer(_isolate, data, byteLength));
}

// Takes ownership of data on every path: the deleter runs either right here or when V8 lets go of
// the backing store. The caller must not free or reuse the memory afterwards, even when null is
// returned.
Object* Object::createArrayBufferObjectOwning(void* data, size_t byteLength, BufferDeleter deleter,
                                             void* context) {
    // With nothing to wrap, the deleter is still called so that the context it was given can be
    // freed. If the engine is running, the result is an empty ArrayBuffer rather than null.
    if (_isolate == nullptr || data == nullptr || byteLength == 0) {
        deleter(data, byteLength, context);
        return _isolate == nullptr ? nullptr : createArrayBufferObject(nullptr, 0);
    }
    v8::HandleScope scope(_isolate);
    std::unique_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(data, byteLength, deleter, context);
    return _createJSObject(nullptr, v8::ArrayBuffer::New(_isolate, std::move(store)));
}

Object* Object::createTypedArray(TypedArrayType type, const void* data, size_t byteLength) {
    if (type == TypedArrayType::NONE) {
        fputs("Don't pass se::Object::TypedArrayType::NONE to createTypedArray API!", stderr);
        fflush(stderr);
        return nullptr;
    }
    if (type == TypedArrayType::UINT8_CLAMPED) {
        fputs("Doesn't support to create Uint8ClampedArray with Object::createTypedArray API!", stderr);
        fflush(stderr);
        return nullptr;
    }
    if (_isolate == nullptr) return nullptr;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::ArrayBuffer> buffer = newFilledArrayBuffer(_isolate, data, byteLength);
    // The view covers whole elements only. Ten bytes of FLOAT32 give 10 / 4 = 2 elements, and the
    // last two bytes stay in the buffer outside the view.
    return _createJSObject(nullptr, newTypedArrayView(type, buffer, byteLength / elementSize(type)));
}

// The class is kept in the wrapper, because finalizeNativePtr() falls back on its finalizer.
// Returns null without a class or when no instance could be made.
Object* Object::createObjectWithClass(Class* cls) {
    if (cls == nullptr) return nullptr;
    if (_isolate == nullptr) return nullptr;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> instance = cls->newInstanceHandle();
    if (instance.IsEmpty()) return nullptr;
    return _createJSObject(cls, instance);
}

Object* Object::createJSONObject(const std::string& jsonText) {
    if (_isolate == nullptr) return nullptr;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::String> text;
    // The size is passed explicitly, so a zero byte inside the text does not cut it short.
    if (!v8::String::NewFromUtf8(_isolate, jsonText.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(jsonText.size()))
             .ToLocal(&text)) {
        return nullptr;
    }
    v8::TryCatch tryCatch(_isolate);
    v8::Local<v8::Value> parsed;
    // Only objects can be wrapped: "[1,2]" and "{}" succeed, while valid texts such as "42" or
    // "null" return a null pointer just like malformed ones.
    if (!v8::JSON::Parse(currentContext(_isolate), text).ToLocal(&parsed) || !parsed->IsObject()) {
        // A bad text is an ordinary failure of the caller's input, not an uncaught error.
        return nullptr;
    }
    return _createJSObject(nullptr, parsed.As<v8::Object>());
}

// Adds a reference for the caller, who must give it back with decRef(); the table keeps its own.
Object* Object::getObjectWithPtr(void* nativePtr) {
    auto it = NativePtrToSeObjectMap::find(nativePtr);
    if (it == NativePtrToSeObjectMap::end()) return nullptr;
    it->second->incRef();
    return it->second;
}

// Needs an open handle scope. The handle is empty once the holder has been released, so callers
// test it before use.
v8::Local<v8::Object> Object::_getJSObject() const { return _holder.handle(_isolate); }

// ---- properties ----

bool Object::getProperty(const char* name, Value* out) {
    // Set before the first exit, so that a failed read leaves undefined instead of the caller's
    // old value.
    out->setUndefined();
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    return readProperty(_isolate, _getJSObject(), name, PropertyKind::Visible, out);
}

bool Object::setProperty(const char* name, const Value& value) {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    bool ok = writeProperty(_isolate, _getJSObject(), name, PropertyKind::Visible, value);
    if (!ok) {
        printf("ERROR: %s, Set return nothing ...\n", "setProperty");
        fflush(stdout);
    }
    return ok;
}

bool Object::getHiddenProperty(const char* name, Value* out) {
    out->setUndefined();
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    return readProperty(_isolate, _getJSObject(), name, PropertyKind::Hidden, out);
}

// Fails silently, whereas setProperty() also prints an error line.
bool Object::setHiddenProperty(const char* name, const Value& value) {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    return writeProperty(_isolate, _getJSObject(), name, PropertyKind::Hidden, value);
}

bool Object::defineProperty(const char* name, v8::AccessorNameGetterCallback getter,
                            v8::AccessorNameSetterCallback setter) {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    v8::Local<v8::String> key;
    if (object.IsEmpty() || !makeName(_isolate, name, &key)) return false;
    return object->SetAccessor(currentContext(_isolate), key, getter, setter).FromMaybe(false);
}

bool Object::defineFunction(const char* name, v8::FunctionCallback callback) {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    v8::Local<v8::String> key;
    if (object.IsEmpty() || !makeName(_isolate, name, &key)) return false;
    v8::Local<v8::Context> context = currentContext(_isolate);
    v8::Local<v8::Function> function;
    if (!v8::FunctionTemplate::New(_isolate, callback)->GetFunction(context).ToLocal(&function)) return false;
    // The function comes from a template without a name, so it is named here for its name property
    // and for script stack traces.
    function->SetName(key);
    return object->Set(context, key, function).FromMaybe(false);
}

// Prepares the object to serve as a prototype that is read often. The script makes a child object
// with this one as its prototype and reads a property from it 2000 times; a name found nowhere
// makes each read walk the whole chain. Returns false if the script fails to compile or throws.
bool Object::layOutForReads() {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty()) return false;
    v8::Local<v8::Context> context = currentContext(_isolate);
    // The engine makes the prototypes of a read fast the first time the read has
    // feedback; the loop runs long enough for the function to be given feedback.
    const char* const kSource =
        "(function (o) { var d = Object.create(o); for (var i = 0; i < 2000; ++i) d.__kiteLayout; })";
    // Keeps an exception from the helper script inside this method; the caller sees only the false
    // result.
    v8::TryCatch tryCatch(_isolate);
    v8::Local<v8::String> source;
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> made;
    if (!v8::String::NewFromUtf8(_isolate, kSource).ToLocal(&source) ||
        !v8::Script::Compile(context, source).ToLocal(&script) || !script->Run(context).ToLocal(&made) ||
        !made->IsFunction()) {
        return false;
    }
    v8::Local<v8::Value> argv[] = {object};
    v8::Local<v8::Value> ignored;
    return made.As<v8::Function>()->Call(context, v8::Undefined(_isolate), 1, argv).ToLocal(&ignored);
}

// ---- type tests, arrays and buffers ----

bool Object::isFunction() const {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    return !object.IsEmpty() && object->IsCallable();
}

bool Object::isArray() const {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    return !object.IsEmpty() && object->IsArray();
}

bool Object::isTypedArray() const {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    return !object.IsEmpty() && object->IsTypedArray();
}

// Reports UINT8_CLAMPED too, although createTypedArray() refuses to make one. NONE also covers
// typed arrays without an enumerator here, such as BigInt64Array, for which isTypedArray() is
// still true.
Object::TypedArrayType Object::getTypedArrayType() const {
    if (_isolate == nullptr) return TypedArrayType::NONE;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty() || !object->IsTypedArray()) return TypedArrayType::NONE;
    if (object->IsInt8Array()) return TypedArrayType::INT8;
    if (object->IsInt16Array()) return TypedArrayType::INT16;
    if (object->IsInt32Array()) return TypedArrayType::INT32;
    if (object->IsUint8Array()) return TypedArrayType::UINT8;
    if (object->IsUint8ClampedArray()) return TypedArrayType::UINT8_CLAMPED;
    if (object->IsUint16Array()) return TypedArrayType::UINT16;
    if (object->IsUint32Array()) return TypedArrayType::UINT32;
    if (object->IsFloat32Array()) return TypedArrayType::FLOAT32;
    if (object->IsFloat64Array()) return TypedArrayType::FLOAT64;
    return TypedArrayType::NONE;
}

bool Object::isArrayBuffer() const {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    return !object.IsEmpty() && object->IsArrayBuffer();
}

// Reads the ordinary "length" property, so it also succeeds for typed arrays, functions and other
// objects with a numeric length. Call isArray() first where the difference matters.
bool Object::getArrayLength(uint32_t* length) const {
    Value lengthValue;
    if (!const_cast<Object*>(this)->getProperty("length", &lengthValue) || !lengthValue.isNumber()) {
        *length = 0;
        return false;
    }
    *length = lengthValue.toUint32();
    return true;
}

bool Object::getArrayElement(uint32_t index, Value* out) const {
    out->setUndefined();
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    v8::Local<v8::Value> result;
    // There is no existence check as in readProperty(): a hole or an index past the end succeeds
    // and yields undefined. False means no object, no engine or an exception.
    if (object.IsEmpty() || !object->Get(currentContext(_isolate), index).ToLocal(&result)) return false;
    internal::valueFromJs(_isolate, result, out);
    return true;
}

bool Object::setArrayElement(uint32_t index, const Value& value) {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    v8::Local<v8::Value> jsval;
    internal::valueToJs(_isolate, value, &jsval);
    if (object.IsEmpty() || jsval.IsEmpty()) return false;
    return object->Set(currentContext(_isolate), index, jsval).FromMaybe(false);
}

bool Object::getTypedArrayData(uint8_t** data, size_t* byteLength) const {
    *data = nullptr;
    *byteLength = 0;
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    // An object of another kind gives true with null and zero, so callers must look at the pointer
    // and the length, not just the return value.
    if (object.IsEmpty() || !object->IsTypedArray()) return true;
    v8::Local<v8::TypedArray> array = object.As<v8::TypedArray>();
    // A view can begin inside its buffer, hence the offset added below: a view at byte 4 of a
    // 16-byte buffer yields storage + 4. The memory still belongs to the buffer, so the pointer is
    // good only while the buffer keeps it.
    auto* storage = static_cast<uint8_t*>(array->Buffer()->GetBackingStore()->Data());
    *data = storage != nullptr ? storage + array->ByteOffset() : nullptr;
    *byteLength = array->ByteLength();
    return true;
}

bool Object::getArrayBufferData(uint8_t** data, size_t* byteLength) const {
    *data = nullptr;
    *byteLength = 0;
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty() || !object->IsArrayBuffer()) return true;
    // This shared pointer is gone when the method returns; afterwards only the ArrayBuffer keeps
    // the bytes alive, so the caller must keep the buffer alive while using them.
    std::shared_ptr<v8::BackingStore> store = object.As<v8::ArrayBuffer>()->GetBackingStore();
    *data = static_cast<uint8_t*>(store->Data());
    *byteLength = store->ByteLength();
    return true;
}

bool Object::getOwnElementCount(uint32_t* count) const {
    *count = 0;
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty()) return false;
    v8::Local<v8::Context> context = currentContext(_isolate);
    v8::Local<v8::Array> names;
    // The engine lists the indices an array holds, not each one below its length.
    if (!ownPropertyNames(context, object, v8::ALL_PROPERTIES, &names)) return false;
    for (uint32_t i = 0; i < names->Length(); ++i) {
        v8::Local<v8::Value> name;
        if (!names->Get(context, i).ToLocal(&name)) return false;
        // Counts elements that are really there: an array with only indices 0 and 1000 set gives
        // 2, though its length is 1001. The name "length" arrives as a string and is passed over.
        if (name->IsNumber()) ++*count;
    }
    return true;
}

// Two wrappers may hold the same script object, so differing addresses prove nothing and the
// handles are compared. If either holder has been released, only the same wrapper counts as equal.
bool Object::isSameObject(const Object* other) const {
    if (other == this) return true;
    if (_isolate == nullptr || other == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    v8::Local<v8::Object> otherObject = other->_getJSObject();
    return !object.IsEmpty() && !otherObject.IsEmpty() && object->StrictEquals(otherObject);
}

// Wrappers of one script object share this number, but different objects may collide, so a match
// still needs isSameObject(). Zero stands for no object.
int Object::getIdentityHash() const {
    if (_isolate == nullptr) return 0;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    return object.IsEmpty() ? 0 : object->GetIdentityHash();
}

// Appends the own enumerable names to the vector without emptying it first. Indices become decimal
// text, so element 7 gives "7".
bool Object::getAllKeys(std::vector<std::string>* keys) const {
    if (_isolate == nullptr) return false;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty()) return false;
    v8::Local<v8::Context> context = currentContext(_isolate);
    v8::Local<v8::Array> names;
    if (!ownPropertyNames(context, object, v8::ONLY_ENUMERABLE, &names)) return false;
    for (uint32_t i = 0; i < names->Length(); ++i) {
        v8::Local<v8::Value> name;
        if (!names->Get(context, i).ToLocal(&name)) {
            // A failure part way clears the whole vector, including entries the caller had put
            // there before the call.
            keys->clear();
            return false;
        }
        Value key;
        internal::valueFromJs(_isolate, name, &key);
        if (key.isNumber()) {
            char buffer[50] = {0};
            snprintf(buffer, sizeof(buffer), "%d", key.toInt32());
            keys->push_back(buffer);
        } else if (key.isString()) {
            keys->push_back(key.toString());
        }
    }
    return true;
}

std::string Object::toString() const {
    if (_isolate == nullptr) return "[object Object]";  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty()) return "[object Object]";
    if (object->IsArrayBuffer()) return "[object ArrayBuffer]";
    // Plain objects get the fixed text without running their own toString. Functions, arrays and
    // typed arrays go through script's conversion, so [1,2] gives "1,2".
    if (!object->IsFunction() && !object->IsArray() && !object->IsTypedArray()) return "[object Object]";
    // The conversion can run script code that throws; the exception stops here and the fixed text
    // is returned.
    v8::TryCatch tryCatch(_isolate);
    v8::Local<v8::String> text;
    if (!object->ToString(currentContext(_isolate)).ToLocal(&text)) return "[object Object]";
    v8::String::Utf8Value utf8(_isolate, text);
    return *utf8 != nullptr ? std::string(*utf8, utf8.length()) : std::string();
}

// ---- calls ----

bool Object::call(const ValueArray& args, Object* thisObject, Value* rval) {
    if (_isolate == nullptr || _holder.isReleased()) {
        printf("Function object is released!\n");
        fflush(stdout);
        return false;
    }
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> function = _getJSObject();
    // Without a this object the function receives undefined, which a non-strict function sees as
    // the global object.
    v8::Local<v8::Value> receiver = v8::Undefined(_isolate);
    if (thisObject != nullptr) {
        v8::Local<v8::Object> thisHandle = thisObject->_getJSObject();
        if (thisHandle.IsEmpty()) {
            printf("This object is released!\n");
            fflush(stdout);
            return false;
        }
        receiver = thisHandle;
    }
    return invokeFunction(function, receiver, args, rval);
}

bool Object::invokeFunction(v8::Local<v8::Object> function, v8::Local<v8::Value> receiver,
                            const ValueArray& args, Value* rval) {
    // The game calls into script every frame with a few arguments: those stay on the stack,
    // so such a call allocates nothing.
    constexpr size_t kStackArguments = 8;
    v8::Local<v8::Value> onStack[kStackArguments];
    std::vector<v8::Local<v8::Value>> onHeap;
    v8::Local<v8::Value>* jsArgs = onStack;
    // Eight arguments still fit on the stack; with nine, all nine go to the vector, since the call
    // needs them in one contiguous array.
    if (args.size() > kStackArguments) {
        onHeap.resize(args.size());
        jsArgs = onHeap.data();
    }
    for (size_t i = 0; i < args.size(); ++i) {
        internal::valueToJs(_isolate, args[i], &jsArgs[i]);
        // An argument without a script value cancels the call before any script has run. The
        // message gives its index, counted from zero.
        if (jsArgs[i].IsEmpty()) {
            printf("%s argv[%d] is released!\n", "call", static_cast<int>(i));
            fflush(stdout);
            return false;
        }
    }
    v8::Local<v8::Value> result;
    if (!function
             ->CallAsFunction(currentContext(_isolate), receiver, static_cast<int>(args.size()), jsArgs)
             .ToLocal(&result)) {
        fprintf(stderr, "[ERROR] (%s, %d): Invoking function (%p) failed!\n", EngineSourcePaths::object,
                EngineSourcePaths::failedCallLine, static_cast<void*>(this));
        // The exception is dealt with here and the caller only gets false, with *rval left as it
        // was.
        ScriptEngine::getInstance()->clearException();
        return false;
    }
    if (rval != nullptr) internal::valueFromJs(_isolate, result, rval);
    return true;
}

// Calls jsb[functionName](this, other) with the global object as receiver. False means there is no
// global object, no other object, no jsb object or no such property. True says only that the
// property was found: a value that is not a function is skipped, and the call's own result is
// ignored.
bool Object::callNativeRefFunction(const char* functionName, Object* other) {
    Object* global = ScriptEngine::getInstance()->getGlobalObject();
    if (global == nullptr || other == nullptr) return false;
    Value jsbValue;
    if (!global->getProperty("jsb", &jsbValue) || !jsbValue.isObject()) return false;
    Value function;
    if (!jsbValue.toObject()->getProperty(functionName, &function)) return false;
    if (function.isObject() && function.toObject()->isFunction()) {
        ValueArray args{Value(this), Value(other)};
        function.toObject()->call(args, global);
    }
    return true;
}

bool Object::registerNativeRef(Object* other) { return callNativeRefFunction("registerNativeRef", other); }

bool Object::unregisterNativeRef(Object* other) { return callNativeRefFunction("unregisterNativeRef", other); }

// ---- rooting ----

void Object::root() {
    // Only the first root takes the strong hold and only the last unroot drops it: after two
    // root() calls and one unroot(), the count is 1 and the object stays held.
    if (_rootCount == 0) _holder.ref();
    ++_rootCount;
}

void Object::unroot() {
    // A surplus unroot() is ignored; otherwise the unsigned or signed count would leave its range
    // and the hold would be dropped twice.
    if (_rootCount == 0) return;
    --_rootCount;
    if (_rootCount == 0) _holder.unref();
}

// ---- private data ----

void Object::setPrivateData(void* data) {
    attachNativePtr(data);
    // No reference is added, because the table entry takes over the one the wrapper was created
    // with. The finalize paths give it back with decRef().
    NativePtrToSeObjectMap::emplace(data, this);
    _privateData = data;
}

void* Object::getPrivateData() const {
    // A wrapper may be made for a script object that already carries a native pointer. The pointer
    // is then read from the script object once and cached.
    if (_privateData == nullptr && _isolate != nullptr) {
        v8::HandleScope scope(_isolate);
        v8::Local<v8::Object> object = _getJSObject();
        if (!object.IsEmpty()) _privateData = internal::nativePtrOfObject(_isolate, object);
    }
    return _privateData;
}

void Object::clearPrivateData(bool clearMapping) {
    // Goes by the cached pointer alone and does not look it up in the script object as
    // getPrivateData() does.
    if (_privateData == nullptr) return;
    // Must come before the pointer is reset, since the pointer is the key. With clearMapping false
    // the table entry stays, and removing it is up to the caller.
    if (clearMapping) NativePtrToSeObjectMap::erase(_privateData);
    detachNativePtr();
    _privateData = nullptr;
}

void Object::attachNativePtr(void* data) {
    if (_isolate == nullptr) return;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (object.IsEmpty()) return;
    // Instances with an internal field hold the pointer directly. Others, such as those from
    // createPlainObject(), have no room for it and take the carrier route below.
    if (object->InternalFieldCount() > 0) {
        _holder.wrap(data);
        return;
    }
    Class* carrierClass = ScriptEngine::getPrivateDataClass();
    Object* carrier = createObjectWithClass(carrierClass);
    if (carrier == nullptr) return;
    // Allocated with malloc because freeRecord() and privateDataCarrierFinalize() return it with
    // free().
    auto* record = static_cast<PrivateDataRecord*>(malloc(sizeof(PrivateDataRecord)));
    record->data = data;
    record->seObj = carrier;
    ++_recordCount;
    // Replaces onHolderFinalize(), which would look up the record's address in the native pointer
    // table. The class's finalizer is given the record instead.
    carrier->_holder.setFinalizeCallback(carrierClass->getFinalizeFunction());
    carrier->_holder.wrap(record);
    // An object bound a second time drops its earlier record here; this also disarms the old
    // carrier, so its collection cannot finalize the previous pointer.
    freeRecord(_internalData);
    _internalData = record;
    // The private property ties the carrier's life to this object: once script can no longer reach
    // the object, the carrier becomes unreachable too, and its collection report stands for the
    // owner's.
    object->SetPrivate(currentContext(_isolate), internal::privateDataKey(_isolate), carrier->_getJSObject())
        .FromMaybe(false);
}

void Object::detachNativePtr() {
    // The holder forgets the pointer too, or a later collection of this object would
    // finalize whatever native object then lives at that address.
    _holder.wrap(nullptr);
    // Without a record the pointer sat in the internal field, and clearing the holder was enough.
    if (_internalData == nullptr) return;
    if (_isolate == nullptr) return;  // no machine: nothing to touch
    v8::HandleScope scope(_isolate);
    v8::Local<v8::Object> object = _getJSObject();
    if (!object.IsEmpty()) {
        // Unlinks the carrier from the script object before the record and the wrapper's reference
        // to the carrier are let go.
        object->DeletePrivate(currentContext(_isolate), internal::privateDataKey(_isolate)).FromMaybe(false);
    }
    freeRecord(_internalData);
    _internalData = nullptr;
}

// The carrier and its record go together: once the record is freed no carrier refers to
// it, so neither the carrier's collection nor the engine's cleanup can reach it again.
void Object::freeRecord(PrivateDataRecord* record) {
    // Does not reset the owner's _internalData, so a caller whose object lives on must overwrite
    // or clear that field itself.
    if (record == nullptr) return;
    Object* carrier = record->seObj;
    if (carrier != nullptr) {
        carrier->_holder.wrap(nullptr);
        carrier->decRef();
    }
    free(record);
    --_recordCount;
}

// ---- finalization ----

bool Object::releaseNativeForRebinding() {
    void* native = _privateData;
    // Refuses when no pointer is cached or the object is rooted. The pointer is copied above
    // because clearPrivateData() resets the field before the finalizer needs it.
    if (native == nullptr || _rootCount > 0) return false;
    // The mapping goes first: a native destructor that looks for its script object must
    // not find this one, which lives on.
    clearPrivateData(true);
    // There is no decRef() here: the reference that belonged to the erased table entry stays with
    // the object, ready for the next setPrivateData().
    finalizeNativePtr(native, this);
    return true;
}

// A callback set on the object itself wins over its class's finalizer. With neither, the native
// object is left untouched, which is the case for a plain object given only a pointer.
void Object::finalizeNativePtr(void* nativeObj, Object* owner) {
    if (owner->_finalizeCb != nullptr) {
        owner->_finalizeCb(nativeObj);
    } else if (owner->_cls != nullptr && owner->_cls->getFinalizeFunction() != nullptr) {
        owner->_cls->getFinalizeFunction()(nativeObj);
    }
}

void Object::onHolderFinalize(void* nativeObj) {
    // A null pointer comes from a holder that was detached, so there is nothing left to finalize.
    if (nativeObj == nullptr) return;
    auto it = NativePtrToSeObjectMap::find(nativeObj);
    if (it == NativePtrToSeObjectMap::end()) return;
    Object* owner = it->second;
    // Only the object the engine collected may finalize the pointer; another object that
    // was bound to the same address later keeps its mapping.
    if (!owner->_holder.isReleased()) return;
    finalizeNativePtr(nativeObj, owner);
    // Erased by key, not through the iterator found above, because the finalizer may have changed
    // the table in the meantime.
    NativePtrToSeObjectMap::erase(nativeObj);
    owner->_privateData = nullptr;
    // Gives back the table's reference. This may delete the owner, so it has to be the last use of
    // it.
    owner->decRef();
}

void Object::privateDataCarrierFinalize(void* recordPtr) {
    auto* record = static_cast<PrivateDataRecord*>(recordPtr);
    if (record == nullptr) return;
    void* nativeObj = record->data;
    Object* carrier = record->seObj;
    auto it = NativePtrToSeObjectMap::find(nativeObj);
    // The address may meanwhile be mapped to a different wrapper. Only the wrapper that still
    // holds this very record is finalized; otherwise just the carrier and the record go.
    if (it != NativePtrToSeObjectMap::end() && it->second->_internalData == record) {
        Object* owner = it->second;
        // The record dies here; its owner must not reach it afterwards.
        owner->_internalData = nullptr;
        owner->_privateData = nullptr;
        // The entry leaves before the finalizer runs, the reverse of onHolderFinalize(), so the
        // iterator is still valid and the finalizer cannot find the dying owner.
        NativePtrToSeObjectMap::erase(it);
        finalizeNativePtr(nativeObj, owner);
        owner->decRef();
    }
    // Runs whether or not an owner was found. The holder must forget the record before it is freed
    // below.
    carrier->_holder.wrap(nullptr);
    carrier->decRef();
    free(record);
    --_recordCount;
}

// ---- class-wide ----

void Object::setIsolate(v8::Isolate* isolate) { _isolate = isolate; }

void Object::setup() {
    // Drops a set left from an earlier run without touching the objects in it, then starts with an
    // empty one.
    delete _liveObjects;
    _liveObjects = new std::unordered_set<Object*>();
    _liveObjects->max_load_factor(1.0f);
}

// Returns -1 outside the span from setup() to cleanup(), which keeps "not tracking" apart from "no
// objects".
int Object::liveObjectCount() { return _liveObjects != nullptr ? static_cast<int>(_liveObjects->size()) : -1; }

void Object::setCleanupOrderSeed(uint32_t seed) { _cleanupOrderSeed = seed; }

// A finalizer may unpair, release or pair other objects (an animation hands its pooled
// event objects back, and their script objects go with them): every pairing is taken
// from the table as it is at that moment, and leaves it before its finalizer runs, so no
// finalizer finds an object this loop has already let go, and none is let go twice.
void Object::finalizeEveryPairing() {
    std::minstd_rand order(_cleanupOrderSeed);
    // Finalizers may add pairings that are not in the current snapshot, so passes repeat until the
    // table is empty. A finalizer that kept pairing new objects would keep this loop going.
    while (NativePtrToSeObjectMap::size() > 0) {
        std::vector<void*> natives;
        natives.reserve(NativePtrToSeObjectMap::size());
        // Only the keys are copied. Each is looked up again before use: if finalizing the first
        // pointer also removes the second, the second lookup finds nothing and is skipped.
        for (const auto& entry : NativePtrToSeObjectMap::instance()) natives.push_back(entry.first);
        if (_cleanupOrderSeed != 0) std::shuffle(natives.begin(), natives.end(), order);
        for (void* native : natives) {
            auto found = NativePtrToSeObjectMap::find(native);
            if (found == NativePtrToSeObjectMap::end()) continue;
            Object* owner = found->second;
            NativePtrToSeObjectMap::erase(found);
            // The owner is still alive here because the reference of the erased entry is given
            // back only at the end of this step.
            finalizeNativePtr(native, owner);
            freeRecord(owner->_internalData);
            owner->_internalData = nullptr;
            owner->_privateData = nullptr;
            owner->decRef();
        }
    }
}

void Object::cleanup() {
    // Must precede the clearing of the constructor map: releaseFinalizedNative() consults that map
    // to decide whether to delete an object, and with an empty map it would delete none.
    finalizeEveryPairing();
    CtorCreatedNativePtrMap::clear();

    // A wrapper can hold a record without owning a mapping, for example when a second wrapper was
    // bound to a pointer whose first mapping stayed. They are gathered first because freeing a
    // record can destroy its carrier, which removes itself from the set being walked.
    std::vector<Object*> unmappedOwners;
    if (_liveObjects != nullptr) {
        for (Object* object : *_liveObjects) {
            if (object->_internalData != nullptr) unmappedOwners.push_back(object);
        }
    }
    for (Object* owner : unmappedOwners) {
        freeRecord(owner->_internalData);
        owner->_internalData = nullptr;
        owner->_privateData = nullptr;
    }

    std::vector<Object*> carriers;
    if (_liveObjects != nullptr) {
        for (Object* object : *_liveObjects) {
            // Handles are let go while the isolate is still known. The root count is zeroed with
            // them, so a later destructor does not unref a holder that is already released.
            object->_holder.release();
            object->_rootCount = 0;
            // Deferred carriers are left out because deleteDeferredObjects() deletes them below.
            // The rest are collected first, since a carrier destroyed inside the loop would erase
            // itself from the set.
            if (!object->_deletionDeferred && object->_cls != nullptr &&
                object->_cls->getName() == kPrivateDataClassName) {
                carriers.push_back(object);
            }
        }
    }
    // Every record is gone by now, so the carriers are plain objects.
    for (Object* carrier : carriers) carrier->decRef();
    // Runs before the set is deleted, so that these destructors can still take themselves out of
    // it.
    deleteDeferredObjects();
    delete _liveObjects;
    _liveObjects = nullptr;
    _recordCount = 0;
    internal::resetPrivateDataKey();
    // Wrappers still referenced elsewhere survive this point. With the isolate and the live set
    // null, their methods return early and their destructors skip the set.
    _isolate = nullptr;
}

}  // namespace se
