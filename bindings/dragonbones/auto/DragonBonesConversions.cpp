/*
 * Converts between script values and native DragonBones objects in both directions. On the way in,
 * a script object is tried against the two animatable classes in turn. On the way out, a native
 * object is either paired with a script object or, for data without a script class of its own,
 * copied into a plain object or a number array. The copies share nothing with the native side and
 * turn a null pointer into a script null.
 */
#include "bindings/dragonbones/auto/DragonBonesModule.h"

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "scripting/jswrapper/RootedObject.h"

namespace kite {
namespace bindings {

// Tries the armature first and then the clock. Each is unwrapped through its own type, so that the
// assignment to *out performs a proper conversion to the IAnimatable base, including any pointer
// adjustment.
bool AsAnimatable::from(const se::Value& v, const dragonBones::IAnimatable** out) {
    *out = nullptr;
    // Null and undefined count as success with a null result; callers have to test the pointer as
    // well as the return value.
    if (v.isNullOrUndefined()) return true;
    dragonBones::Armature* armature = nullptr;
    if (nativeFromScript(v, &armature) && armature != nullptr) {
        *out = armature;
        return true;
    }
    dragonBones::WorldClock* clock = nullptr;
    if (nativeFromScript(v, &clock) && clock != nullptr) {
        *out = clock;
        return true;
    }
    // Neither class matched. *out is still null from the first line.
    return false;
}

// Finds or makes the script object for a native one. A non-null counted selects Pairing::Retain
// and adds a reference; a null one selects Pairing::Root.
se::Value scriptObjectOfComplete(void* complete, const char* typeName, kite::Ref* counted) {
    // Looking up the pair first keeps identity: the same native pointer gives script the same
    // object, and no second reference is taken.
    auto paired = se::NativePtrToSeObjectMap::find(complete);
    if (paired != se::NativePtrToSeObjectMap::end()) return se::Value(paired->second);
    // The registry is tested before use. Without it, or without a class of that name, the result
    // is null.
    se::Class* cls = se::ClassRegistry::exists() ? se::ClassRegistry::find(typeName) : nullptr;
    if (cls == nullptr) return se::Value::Null;
    se::Value out;
    if (counted != nullptr) {
        if (!nativeToScriptObject(complete, cls, &out, Pairing::Retain)) return se::Value::Null;
        // Done only after the pairing has succeeded, so a failed conversion leaves the reference
        // count unchanged.
        counted->retain();
    } else if (!nativeToScriptObject(complete, cls, &out, Pairing::Root)) {
        return se::Value::Null;
    }
    return out;
}

namespace {

// Held by the value (rooted while it lives), so it may be returned.
se::Value plainObject() {
    // Keeps the new object rooted until the value below has taken its own root; otherwise a
    // collection in between could free it.
    se::RootedObject made(se::Object::createPlainObject());
    se::Value value;
    value.setObject(made.get(), true);
    return value;
}

}  // namespace

se::Value plainCopyOf(const dragonBones::DisplayData* display) {
    if (display == nullptr) return se::Value::Null;
    se::Value copy = plainObject();
    copy.toObject()->setProperty("name", se::Value(display->name));
    // Enums are passed as their integer values, so script compares the type with numbers.
    copy.toObject()->setProperty("type", se::Value(static_cast<int32_t>(display->type)));
    return copy;
}

se::Value plainCopyOf(const dragonBones::ConstraintData* constraint) {
    if (constraint == nullptr) return se::Value::Null;
    se::Value copy = plainObject();
    copy.toObject()->setProperty("name", se::Value(constraint->name));
    return copy;
}

se::Value plainCopyOf(const dragonBones::TimelineData* timeline) {
    if (timeline == nullptr) return se::Value::Null;
    se::Value copy = plainObject();
    copy.toObject()->setProperty("type", se::Value(static_cast<int32_t>(timeline->type)));
    return copy;
}

se::Value plainCopyOf(const dragonBones::ColorTransform* color) {
    if (color == nullptr) return se::Value::Null;
    se::Value copy = plainObject();
    se::Object* object = copy.toObject();
    object->setProperty("alphaMultiplier", se::Value(color->alphaMultiplier));
    object->setProperty("redMultiplier", se::Value(color->redMultiplier));
    object->setProperty("greenMultiplier", se::Value(color->greenMultiplier));
    object->setProperty("blueMultiplier", se::Value(color->blueMultiplier));
    object->setProperty("alphaOffset", se::Value(color->alphaOffset));
    object->setProperty("redOffset", se::Value(color->redOffset));
    object->setProperty("greenOffset", se::Value(color->greenOffset));
    object->setProperty("blueOffset", se::Value(color->blueOffset));
    return copy;
}

namespace {

template <typename T>
se::Value arrayOf(const std::vector<T>* values) {
    if (values == nullptr) return se::Value::Null;
    se::RootedObject made(se::Object::createArrayObject(values->size()));
    se::Value array;
    array.setObject(made.get(), true);
    for (size_t i = 0; i < values->size(); ++i) {
        // A double holds every 32-bit int, unsigned int and float exactly. The unsigned
        // 4294967295, for example, would not fit a signed 32-bit number.
        array.toObject()->setArrayElement(static_cast<uint32_t>(i), se::Value(static_cast<double>((*values)[i])));
    }
    return array;
}

}  // namespace

// These overloads expose the template for three element types, so its body can stay in this file.
// An empty vector gives an empty array, not null.
se::Value numberArrayOf(const std::vector<int>* values) { return arrayOf(values); }
se::Value numberArrayOf(const std::vector<unsigned int>* values) { return arrayOf(values); }
se::Value numberArrayOf(const std::vector<float>* values) { return arrayOf(values); }

}  // namespace bindings
}  // namespace kite
