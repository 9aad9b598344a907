#pragma once

#include <type_traits>
#include <typeinfo>
#include <vector>

#include "bindings/core/KeptClass.h"
#include "foundation/Ref.h"
#include "scripting/jswrapper/ClassRegistry.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/State.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {

// The script class whose objects may stand for a T: the one the mechanism registered,
// else whatever the class registry holds for the type (null when nothing is bound).
template <typename T>
se::Class* expectedClassOf() {
    if (KeptClass<T>::cls != nullptr) return KeptClass<T>::cls;
    return se::ClassRegistry::exists() ? se::ClassRegistry::find(typeid(T).name()) : nullptr;
}

// The native T bound to a script value. Undefined and null give null and succeed; an
// object that carries no native object, or one of an unrelated bound class, fails rather
// than hand its pointer out as a T; any other value fails.
template <typename T>
bool nativeFromScript(const se::Value& v, T** out) {
    *out = nullptr;
    if (v.isNullOrUndefined()) return true;
    if (!v.isObject()) return false;
    se::Object* object = v.toObject();
    void* native = object->getPrivateData();
    if (native == nullptr) return false;
    const se::Class* expected = expectedClassOf<std::remove_cv_t<T>>();
    if (expected != nullptr && !isSameOrSubclass(object->getClass(), expected)) return false;
    *out = static_cast<T*>(native);
    return true;
}

// The native T of a hand-written method's `this`: null when `this` carries no native
// object, or one of a bound class unrelated to T (which must not be used as a T).
template <typename T>
T* nativeThisAs(se::State& s) {
    void* native = s.nativeThisObject();
    if (native == nullptr) return nullptr;
    se::Object* self = s.thisObject();
    const se::Class* expected = expectedClassOf<T>();
    if (self != nullptr && expected != nullptr && !isSameOrSubclass(self->getClass(), expected)) return nullptr;
    return static_cast<T*>(native);
}

// How a native object handed to script is paired with its script object.
enum class Pairing {
    // A reference-counted object gains one reference for its script object, which the
    // class's finalizer gives back; the value auto-roots the new object while it lives.
    Retain,
    // The script object stays rooted while paired (objects owned elsewhere, unpaired by
    // their owner when freed); nothing is retained.
    Root,
};

// The script object of a native pointer in cls: the one already paired with it, or a new
// one (then *created is true). A null pointer gives null.
template <typename T>
bool nativeToScriptObject(T* native, se::Class* cls, se::Value* out, Pairing pairing = Pairing::Retain,
                          bool* created = nullptr) {
    if (created != nullptr) *created = false;
    if (native == nullptr) {
        out->setNull();
        return true;
    }
    void* key = const_cast<std::remove_cv_t<T>*>(native);
    auto it = se::NativePtrToSeObjectMap::find(key);
    if (it != se::NativePtrToSeObjectMap::end()) {
        out->setObject(it->second);
        return true;
    }
    se::Object* object = se::Object::createObjectWithClass(cls);
    if (object == nullptr) {
        out->setUndefined();
        return false;
    }
    // The creation reference belongs to the pairing and is given back with it.
    object->setPrivateData(key);
    if (pairing == Pairing::Root) {
        object->root();
        out->setObject(object);
    } else {
        if constexpr (std::is_base_of<Ref, T>::value) const_cast<std::remove_cv_t<T>*>(native)->retain();
        out->setObject(object, true);
    }
    if (created != nullptr) *created = true;
    return true;
}

// As above with the class bound to the native object's own type.
template <typename T>
bool nativeToScriptObject(T* native, se::Value* out, Pairing pairing = Pairing::Retain) {
    if (native == nullptr) {
        out->setNull();
        return true;
    }
    se::Class* cls = se::ClassRegistry::exists() ? se::scriptClassForNative(native) : nullptr;
    if (cls == nullptr && se::NativePtrToSeObjectMap::find(native) == se::NativePtrToSeObjectMap::end()) {
        out->setUndefined();
        return false;
    }
    return nativeToScriptObject(native, cls, out, pairing);
}

// Ends the pairing of a script object with its native object: the object keeps living as
// a plain object whose methods refuse with "Invalid Native Object". Gives back the
// pairing's reference to the script object, the reference a Retain pairing took on a
// reference-counted native object, and one root when the pairing holds one (a Root
// pairing always does; a Retain pairing of a singleton too).
template <typename T>
void unpairNative(se::Object* object, Pairing pairing, bool rooted) {
    auto* native = static_cast<T*>(object->getPrivateData());
    if (native == nullptr) return;
    object->clearPrivateData(true);
    if (rooted) object->unroot();
    if constexpr (std::is_base_of<Ref, T>::value) {
        if (pairing == Pairing::Retain) native->release();
    }
    object->decRef();
}

// Ends the pairing (as unpairNative) of every script object of T's kept class whose
// native object `which` picks, for natives destroyed while script may still hold them.
template <typename T, typename Which>
void unpairObjectsOfClass(Pairing pairing, bool rooted, Which which) {
    std::vector<se::Object*> found;
    for (const auto& entry : se::NativePtrToSeObjectMap::instance()) {
        const se::Class* cls = entry.second->getClass();
        if (cls != nullptr && cls == KeptClass<T>::cls && which(entry.first)) found.push_back(entry.second);
    }
    for (se::Object* object : found) unpairNative<T>(object, pairing, rooted);
}

}  // namespace bindings
}  // namespace kite
