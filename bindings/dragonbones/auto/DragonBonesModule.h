#pragma once

// What every script class of the `dragonBones` object shares: the module (names,
// wording, pairing), the conversions of the runtime's types that have no script class,
// and the views of members inside runtime objects.

#include <string>
#include <typeinfo>
#include <vector>

#include "bindings/core/ClassBinding.h"
#include "dragonbones/runtime/animation/AnimationConfig.h"
#include "dragonbones/runtime/armature/Constraint.h"
#include "dragonbones/runtime/geom/ColorTransform.h"
#include "dragonbones/runtime/geom/Point.h"
#include "dragonbones/runtime/geom/Rectangle.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/ConstraintData.h"
#include "dragonbones/runtime/model/DisplayData.h"
#include "dragonbones/runtime/model/TimelineData.h"
#include "bindings/dragonbones/manual/DragonBonesViews.h"

namespace dragonBones {
class IAnimatable;
}

namespace kite {
namespace bindings {

inline constexpr SourceFile kDragonBonesSource = sourceFile("kite/scripting/js-bindings/auto/jsb_kite_dragonbones_auto.cpp");
inline constexpr SourceFile kDragonBonesManualSource = sourceFile("kite/scripting/js-bindings/manual/jsb_dragonbones_manual.cpp");

// The runtime owns its objects: a script object stays rooted while paired and is
// unpaired by the recycle hook when the runtime pools or deletes the object.
struct DragonBonesModule {
    static constexpr const char* name = "dragonBones";
    static constexpr const char* prefix = "js_kite_dragonbones_";
    static constexpr const SourceFile* source = &kDragonBonesSource;
    static constexpr const SourceFile* handWrittenSource = &kDragonBonesManualSource;
    static constexpr const BindingStyle* style = &kStandardStyle;
    static constexpr const AccessorWording* accessors = &kFieldAccessors;
    static constexpr Pairing pairing = Pairing::Root;
};

// Runtime types no script class stands for: script has no bound object of them, so
// only undefined and null convert (a bound object of another class must never be read
// as one of these).
struct NoBoundObjects {
    template <typename T>
    static bool from(const se::Value& v, T** out) {
        *out = nullptr;
        return v.isNullOrUndefined();
    }
};
#define KITE_DRAGONBONES_UNBOUND_ARG(Type)                                                           \
    template <>                                                                                      \
    struct StdArg<Type*> {                                                                           \
        static bool from(const se::Value& v, Type** out) { return NoBoundObjects::from(v, out); }    \
    }
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::DisplayData);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::ConstraintData);
KITE_DRAGONBONES_UNBOUND_ARG(const dragonBones::ConstraintData);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::TimelineData);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::ActionData);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::Constraint);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::ColorTransform);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::Point);
KITE_DRAGONBONES_UNBOUND_ARG(dragonBones::AnimationConfig);
KITE_DRAGONBONES_UNBOUND_ARG(const std::vector<dragonBones::DisplayData*>);
#undef KITE_DRAGONBONES_UNBOUND_ARG

// An object argument the operation stores or reads through: undefined and null are
// refused like any other value without the object.
struct Required {
    template <typename T>
    static bool from(const se::Value& v, T** out) {
        if (v.isNullOrUndefined()) {
            *out = nullptr;
            return false;
        }
        return StdArg<T*>::from(v, out);
    }
};

// An armature or a clock as the runtime's animatable: the bound pointer is the complete
// object, whose animatable part lies elsewhere for an armature.
struct AsAnimatable {
    static bool from(const se::Value& v, const dragonBones::IAnimatable** out);
};

// The script value an operation made itself (plain copies, new arrays).
struct AsScriptValue {
    static bool to(const se::Value& value, se::Value* out) {
        *out = value;
        return true;
    }
};

// The auto-rooting form: a new script object lives only while a value holds it.
struct AsHeld {
    template <typename T>
    static bool to(T* native, se::Value* out) {
        return nativeToScriptObject(native, out, Pairing::Retain);
    }
};

// A member inside a runtime object (a matrix, transform or rectangle): its script object
// is unpaired with the object that holds it.
template <typename T>
struct View {
    T* member;
    const void* owner;
};
template <typename T>
View<T> viewOf(T* member, const void* owner) {
    return {member, owner};
}

template <typename T>
struct StdResult<View<T>> {
    static bool to(const View<T>& view, se::Value* out) {
        return DragonBonesViews::toScript(view.member, view.owner, KeptClass<T>::cls,
                                          std::is_same<T, dragonBones::Rectangle>::value ? Pairing::Retain
                                                                                         : Pairing::Root,
                                          out);
    }
};

// The script object of the complete object behind an interface pointer (paired with
// the complete object's address, never the interface's); null when no class stands for
// its type. A reference-counted object is retained for a new, value-held script object.
se::Value scriptObjectOfComplete(void* complete, const char* typeName, kite::Ref* counted);
template <typename I>
se::Value completeObjectOf(I* iface) {
    if (iface == nullptr) return se::Value::Null;
    return scriptObjectOfComplete(dynamic_cast<void*>(iface), typeid(*iface).name(), dynamic_cast<kite::Ref*>(iface));
}

// Plain read-only copies of the records no script class stands for.
se::Value plainCopyOf(const dragonBones::DisplayData* display);
se::Value plainCopyOf(const dragonBones::ConstraintData* constraint);
se::Value plainCopyOf(const dragonBones::TimelineData* timeline);
se::Value plainCopyOf(const dragonBones::ColorTransform* color);
// New arrays of numbers; null for a null list.
se::Value numberArrayOf(const std::vector<int>* values);
se::Value numberArrayOf(const std::vector<unsigned int>* values);
se::Value numberArrayOf(const std::vector<float>* values);

}  // namespace bindings
}  // namespace kite
