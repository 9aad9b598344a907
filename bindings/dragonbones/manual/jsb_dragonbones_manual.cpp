// register_all_dragonbones_manual: members of the generated `dragonBones` classes whose
// native side hands out containers or members, the recycle hook, and the runtime's
// teardown after a machine's cleanup.
#include <map>

#include "bindings/core/ModuleCallbacks.h"
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/manual/DragonBonesTeardown.h"
#include "bindings/dragonbones/manual/EngineMembers.h"
#include "bindings/dragonbones/manual/RecycleHook.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "scripting/jswrapper/RootedObject.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Held by the value, so it may be returned.
se::Value heldValue(se::Object* made) {
    // The holder covers the new object until the value takes its own hold on it (the true below);
    // from then on the value is what keeps it alive for the caller.
    se::RootedObject holder(made);
    se::Value value;
    value.setObject(holder.get(), true);
    return value;
}

// Builds a new script array on each call, with the items at their native indexes: two slots give
// elements 0 and 1. It is a snapshot, so script changing the array leaves the native vector as it
// was.
template <typename T>
se::Value arrayOfObjects(const std::vector<T*>& items) {
    se::Value array = heldValue(se::Object::createArrayObject(items.size()));
    se::Value element;
    for (size_t i = 0; i < items.size(); ++i) {
        // One item that cannot be converted gives up the whole result: script gets undefined, not
        // a shorter array whose indexes no longer match.
        if (!kb::nativeToScriptObject(items[i], &element, kb::Pairing::Root)) return se::Value::Undefined;
        array.toObject()->setArrayElement(static_cast<uint32_t>(i), element);
    }
    return array;
}

// Builds a new script object with one property per map entry, named by its key. Like the arrays it
// is a snapshot, and adding or deleting properties does not touch the native map.
template <typename T>
se::Value objectOfEntries(const std::map<std::string, T*>& entries) {
    se::Value object = heldValue(se::Object::createPlainObject());
    se::Value element;
    for (const auto& entry : entries) {
        // An entry with an empty name is left out: keys "" and "walk" give an object with the
        // single property "walk".
        if (entry.first.empty()) continue;
        // The class kept for T is passed along here, whereas arrayOfObjects leaves the class to
        // the other overload.
        if (!kb::nativeToScriptObject(entry.second, kb::KeptClass<T>::cls, &element, kb::Pairing::Root)) {
            return se::Value::Undefined;
        }
        object.toObject()->setProperty(entry.first.c_str(), element);
    }
    return object;
}

// The matrix lies inside the slot, so the slot goes along as its owner: the view must end when the
// slot is recycled.
kb::View<Matrix> globalTransformMatrix(Slot* self) { return kb::viewOf(&self->globalTransformMatrix, self); }
int32_t displayIndex(Slot* self) { return self->getDisplayIndex(); }
void setDisplayIndex(Slot* self, int32_t value) { self->setDisplayIndex(value); }

// These rows and those of EngineMembers both extend Slot. The matrix has no setter, but
// displayIndex can be written and goes through the slot's own setter.
constexpr auto kSlotMembers = kb::membersOf<DragonBonesModule, Slot>().rows(
    kb::property("globalTransformMatrix", "globalTransformMatrix", &globalTransformMatrix, nullptr),
    kb::property("displayIndex", "displayIndex", &displayIndex, &setDisplayIndex));

// Each read of the property converts the whole map again, so script that needs it often should
// keep the result.
se::Value animationsOfAnimation(Animation* self) { return objectOfEntries(self->getAnimations()); }

constexpr auto kAnimationMembers = kb::membersOf<DragonBonesModule, Animation>().rows(
    kb::property("animations", "animations", &animationsOfAnimation, nullptr).convert<kb::AsScriptValue>());

se::Value getSlots(Armature* self) { return arrayOfObjects(self->getSlots()); }
se::Value getBones(Armature* self) { return arrayOfObjects(self->getBones()); }

// A display is looked up by address only, whatever object script names it with.
struct AsAnyNative {
    // Null and undefined are accepted and give a null address. Other values that are not objects
    // are refused, and so is an object with no native address behind it.
    static bool from(const se::Value& v, void** out) {
        *out = nullptr;
        if (v.isNullOrUndefined()) return true;
        if (!v.isObject()) return false;
        *out = v.toObject()->getPrivateData();
        // An object whose native side has been unbound has no address left, so it is refused here
        // and not looked up as null.
        return *out != nullptr;
    }
};
// The address is only handed on for the lookup; its type is unknown here, so it must not be cast
// or read.
Bone* getBoneByDisplay(Armature* self, void* display) { return self->getBoneByDisplay(display); }
Slot* getSlotByDisplay(Armature* self, void* display) { return self->getSlotByDisplay(display); }

constexpr auto kArmatureMembers = kb::membersOf<DragonBonesModule, Armature>().rows(
    kb::method("getSlots", "getSlots", &getSlots).result<kb::AsScriptValue>(),
    kb::method("getBones", "getBones", &getBones).result<kb::AsScriptValue>(),
    kb::method("getBoneByDisplay", "getBoneByDisplay", &getBoneByDisplay).args<AsAnyNative>(),
    kb::method("getSlotByDisplay", "getSlotByDisplay", &getSlotByDisplay).args<AsAnyNative>());

// The four readers below share objectOfEntries, so each gives a fresh object keyed by name, or
// undefined if an entry cannot be converted.
se::Value animationsOf(ArmatureData* self) { return objectOfEntries(self->animations); }
se::Value bonesOf(ArmatureData* self) { return objectOfEntries(self->bones); }
se::Value skinsOf(ArmatureData* self) { return objectOfEntries(self->skins); }
se::Value slotsOf(ArmatureData* self) { return objectOfEntries(self->slots); }

// No setters are given: the maps belong to the native armature data, and script reads copies of
// them.
constexpr auto kArmatureDataMembers = kb::membersOf<DragonBonesModule, ArmatureData>().rows(
    kb::property("animations", "animations", &animationsOf, nullptr).convert<kb::AsScriptValue>(),
    kb::property("bones", "bones", &bonesOf, nullptr).convert<kb::AsScriptValue>(),
    kb::property("skins", "skins", &skinsOf, nullptr).convert<kb::AsScriptValue>(),
    kb::property("slots", "slots", &slotsOf, nullptr).convert<kb::AsScriptValue>());

// Returns the names by value, so the script side is built from a copy and not from the native
// vector.
std::vector<std::string> armatureNames(DragonBonesData* self) { return self->armatureNames; }

constexpr auto kDragonBonesDataMembers = kb::membersOf<DragonBonesModule, DragonBonesData>().rows(
    kb::property("armatureNames", "armatureNames", &armatureNames, nullptr));

}  // namespace

// Adds the members first, then connects the lifetime handling. EngineMembers::install also names
// the engine factory for the teardown, unless another was set before; without one,
// DragonBonesTeardown::run stops after forgetting the views.
bool register_all_dragonbones_manual(se::Object*) {
    kb::addMembers<kSlotMembers>();
    kb::addMembers<kAnimationMembers>();
    kb::addMembers<kArmatureMembers>();
    kb::addMembers<kArmatureDataMembers>();
    kb::addMembers<kDragonBonesDataMembers>();
    kb::EngineMembers::install();
    // From here on a recycled or destroyed object loses its script object. The teardown swaps in a
    // callback of its own for a while and then installs this one again.
    kb::RecycleHook::install();
    kb::DragonBonesTeardown::addAfterCleanupHook();
    // An exception left pending by the steps above would otherwise carry over into whatever runs
    // next.
    se::ScriptEngine::getInstance()->clearException();
    return true;
}
