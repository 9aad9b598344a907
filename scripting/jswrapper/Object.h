#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <v8.h>

#include "scripting/jswrapper/HandleHolder.h"
#include "scripting/jswrapper/RefCounter.h"
#include "scripting/jswrapper/Value.h"

namespace se {

class Class;
struct PrivateDataRecord;

// The native side of one script object: a counted handle native code can keep, root,
// bind to a native pointer and use for properties, arrays, buffers and calls.
class Object final : public RefCounter {
public:
    enum class TypedArrayType {
        NONE = 0,
        INT8,
        INT16,
        INT32,
        UINT8,
        UINT8_CLAMPED,
        UINT16,
        UINT32,
        FLOAT32,
        FLOAT64,
    };

    using FinalizeCallback = void (*)(void*);
    // Releases a block handed to script; the engine may call it from any thread.
    using BufferDeleter = void (*)(void* data, size_t byteLength, void* context);

    // Each creation function returns a new object with one reference owned by the caller.
    static Object* createPlainObject();
    static Object* createArrayObject(size_t length);
    static Object* createArrayBufferObject(const void* data, size_t byteLength);
    // An ArrayBuffer over the caller's block without a copy: the block is script's from now
    // on and deleter(data, byteLength, context) runs once the engine lets it go (at once
    // when no buffer could be made, or for an empty or null block).
    static Object* createArrayBufferObjectOwning(void* data, size_t byteLength, BufferDeleter deleter,
                                                 void* context);
    static Object* createTypedArray(TypedArrayType type, const void* data, size_t byteLength);
    static Object* createObjectWithClass(Class* cls);
    static Object* createJSONObject(const std::string& jsonText);
    static Object* _createJSObject(Class* cls, v8::Local<v8::Object> object);
    // The object bound to a native pointer, with one reference added for the caller.
    static Object* getObjectWithPtr(void* nativePtr);

    bool getProperty(const char* name, Value* out);
    bool setProperty(const char* name, const Value& value);
    // Properties script can neither see nor reach, for what native code keeps on an object.
    bool getHiddenProperty(const char* name, Value* out);
    bool setHiddenProperty(const char* name, const Value& value);
    bool defineProperty(const char* name, v8::AccessorNameGetterCallback getter,
                        v8::AccessorNameSetterCallback setter);
    bool defineFunction(const char* name, v8::FunctionCallback callback);
    // For an object script reads many functions from on every frame: the engine keeps an
    // object given many properties one by one as a dictionary, each read a hash lookup;
    // once the object has served as a prototype it is laid out with fast properties for
    // good (also when more are added). False when it could not be done.
    bool layOutForReads();

    bool isFunction() const;
    bool isArray() const;
    bool isTypedArray() const;
    // The element type of a typed array; NONE for any other object.
    TypedArrayType getTypedArrayType() const;
    bool isArrayBuffer() const;
    bool getArrayLength(uint32_t* length) const;
    bool getArrayElement(uint32_t index, Value* out) const;
    bool setArrayElement(uint32_t index, const Value& value);
    bool getTypedArrayData(uint8_t** data, size_t* byteLength) const;
    bool getArrayBufferData(uint8_t** data, size_t* byteLength) const;
    bool getAllKeys(std::vector<std::string>* keys) const;
    // How many indexed properties the object has of its own (an array's elements without
    // its holes), found at the cost of what it holds whatever its length.
    bool getOwnElementCount(uint32_t* count) const;
    // The same script object, which two wrappers may stand for; the identity hash is
    // equal for the same object (and rarely for two others).
    bool isSameObject(const Object* other) const;
    int getIdentityHash() const;
    std::string toString() const;

    // thisObject and rval may be null; a null thisObject calls with an undefined receiver.
    bool call(const ValueArray& args, Object* thisObject, Value* rval = nullptr);

    void setPrivateData(void* data);
    void* getPrivateData() const;
    void clearPrivateData(bool clearMapping = true);
    // Lets the bound native object go as the finalizer would, keeping the pairing's
    // reference for a native object bound next; false (nothing done) when there is none or
    // a root holds the pairing, whose owner expects the object it rooted.
    bool releaseNativeForRebinding();
    Class* getClass() const { return _cls; }

    void root();
    void unroot();
    bool isRooted() const { return _rootCount > 0; }
    uint32_t getRootCount() const { return _rootCount; }
    void setFinalizeCallback(FinalizeCallback cb) { _finalizeCb = cb; }

    bool registerNativeRef(Object* other);
    bool unregisterNativeRef(Object* other);

    // Empty once the engine handle was released.
    v8::Local<v8::Object> _getJSObject() const;
    bool isHandleReleased() const { return _holder.isReleased(); }

    static void setIsolate(v8::Isolate* isolate);
    static v8::Isolate* getIsolate() { return _isolate; }
    static void setup();
    static void cleanup();
    // The order cleanup finalizes the paired objects in: the table's own (0) or one
    // shuffled by the seed, for tests that show no order matters.
    static void setCleanupOrderSeed(uint32_t seed);
    // Number of live objects, or -1 outside a machine (for the engine's GC lines).
    static int liveObjectCount();
    // False while no hidden carrier exists: then only internal fields can hold pointers.
    static bool hasPrivateDataRecords() { return _recordCount > 0; }
    // Deletes the objects whose deletion had to wait for the end of a collection.
    static void deleteDeferredObjects();
    // Called by the carrier class "__PrivateData" when the engine collects a carrier.
    static void privateDataCarrierFinalize(void* record);

private:
    explicit Object(Class* cls);
    ~Object() override;
    void onLastReference() override;

    static void onHolderFinalize(void* nativeObj);
    static void finalizeNativePtr(void* nativeObj, Object* owner);
    bool invokeFunction(v8::Local<v8::Object> function, v8::Local<v8::Value> receiver,
                        const ValueArray& args, Value* rval);
    bool callNativeRefFunction(const char* functionName, Object* other);
    void attachNativePtr(void* data);
    void detachNativePtr();
    static void freeRecord(PrivateDataRecord* record);
    static void finalizeEveryPairing();

    static v8::Isolate* _isolate;
    static std::unordered_set<Object*>* _liveObjects;
    static size_t _recordCount;
    static std::vector<Object*> _deferredDeletes;
    static uint32_t _cleanupOrderSeed;

    Class* _cls;
    HandleHolder _holder;
    uint32_t _rootCount = 0;
    mutable void* _privateData = nullptr;
    FinalizeCallback _finalizeCb = nullptr;
    PrivateDataRecord* _internalData = nullptr;
    bool _deletionDeferred = false;

};

}  // namespace se
