// Bone data, slot data and skin data on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Reads the field by value, so script holds its own string and later changes to the bone data do
// not show in it.
std::string boneName(BoneData* self) { return self->name; }
void setBoneName(BoneData* self, std::string value) { self->name = std::move(value); }
BoneData* boneParent(BoneData* self) { return self->getParent(); }
// Assigning the property goes through BoneData::setParent, as the setParent row does, so both ways
// of changing the parent have the same effect.
void setBoneParent(BoneData* self, BoneData* value) { self->setParent(value); }
// Hands out a view instead of a copy, unlike the colours below. The transform is reached through
// the bone data, so self is passed along to tell the view which object it belongs to.
kb::View<Transform> getTransfrom(BoneData* self) { return kb::viewOf(self->getTransfrom(), self); }

// The parent is reachable as a property and as the getParent and setParent methods; both forms end
// in the same native calls. No constructor or finalizer is given, so script neither makes nor
// frees bone data.
constexpr auto kBoneData = kb::bindClass<DragonBonesModule, BoneData, BaseObject>("BoneData", kb::noConstructor,
                                                                                 kb::noFinalizer)
    .rows(kb::property("name", "name", &boneName, &setBoneName),
          kb::property("parent", "parent", &boneParent, &setBoneParent),
          kb::method("setParent", &BoneData::setParent),
          kb::method("getTransfrom", "getTransfrom", &getTransfrom),
          kb::method("setUserData", &BoneData::setUserData),
          kb::method("getUserData", &BoneData::getUserData).result<kb::AsHeld>(),
          kb::method("getParent", &BoneData::getParent));

std::string slotName(SlotData* self) { return self->name; }
void setSlotName(SlotData* self, std::string value) { self->name = std::move(value); }
BoneData* slotParent(SlotData* self) { return self->getParent(); }
// The parent of a slot is a BoneData, not another SlotData; the getter above returns the same
// type.
void setSlotParent(SlotData* self, BoneData* value) { self->setParent(value); }
void setColor(SlotData* self, ColorTransform* value) { self->setColor(value); }
// Returns a plain object with the eight colour numbers, or null when the slot has no colour.
// Editing that object leaves the slot's colour as it was.
se::Value getColor(SlotData* self) { return kb::plainCopyOf(self->getColor()); }
// A fresh colour as a copy: nothing native is made that nobody would free.
se::Value createColor() {
    // Lives on the stack and only has to last until plainCopyOf has read its numbers; the returned
    // object keeps no pointer to it.
    const ColorTransform fresh;
    return kb::plainCopyOf(&fresh);
}
// Copied because the native default belongs to the class and not to the caller: edits made by
// script must not reach it.
se::Value getDefaultColor() { return kb::plainCopyOf(SlotData::getDefaultColor()); }

// The colour functions already build an se::Value themselves, so their rows carry
// kb::AsScriptValue. createColor and getDefaultColor are static rows and take no slot.
constexpr auto kSlotData = kb::bindClass<DragonBonesModule, SlotData, BaseObject>("SlotData", kb::noConstructor,
                                                                                 kb::noFinalizer)
    .rows(kb::property("name", "name", &slotName, &setSlotName),
          kb::property("parent", "parent", &slotParent, &setSlotParent),
          kb::method("setUserData", &SlotData::setUserData),
          kb::method("setColor", "setColor", &setColor),
          kb::method("getUserData", &SlotData::getUserData).result<kb::AsHeld>(),
          kb::method("getColor", "getColor", &getColor).result<kb::AsScriptValue>(),
          kb::method("setBlendMode", &SlotData::setBlendMode),
          kb::method("getBlendMode", &SlotData::getBlendMode),
          kb::method("setParent", &SlotData::setParent),
          kb::method("getParent", &SlotData::getParent),
          kb::staticFunction("createColor", "createColor", &createColor).result<kb::AsScriptValue>(),
          kb::staticFunction("getDefaultColor", "getDefaultColor", &getDefaultColor).result<kb::AsScriptValue>());

std::string skinName(SkinData* self) { return self->name; }
void setSkinName(SkinData* self, std::string value) { self->name = std::move(value); }
// The display goes to the skin as the native pointer, while getDisplay gives back a plain copy, so
// script does not get the same object back that it added.
void addDisplay(SkinData* self, std::string slot, DisplayData* value) { self->addDisplay(slot, value); }
se::Value getDisplay(SkinData* self, std::string slot, std::string display) {
    // A lookup that yields null becomes a script null, because plainCopyOf tests for it. Otherwise
    // the copy holds the name and the type as a number.
    return kb::plainCopyOf(self->getDisplay(slot, display));
}

// Keep kb::AsScriptValue on getDisplay: the function returns a finished script value, not a native
// pointer to convert.
constexpr auto kSkinData = kb::bindClass<DragonBonesModule, SkinData, BaseObject>("SkinData", kb::noConstructor,
                                                                                 kb::noFinalizer)
    .rows(kb::property("name", "name", &skinName, &setSkinName),
          kb::method("addDisplay", "addDisplay", &addDisplay),
          kb::method("getDisplay", "getDisplay", &getDisplay).result<kb::AsScriptValue>());

}  // namespace

// Returns the result of registerClass unchanged, so the caller learns of a failure.
bool js_register_dragonbones_BoneData(se::Object* ns) { return kb::registerClass<kBoneData>(ns); }
bool js_register_dragonbones_SlotData(se::Object* ns) { return kb::registerClass<kSlotData>(ns); }
bool js_register_dragonbones_SkinData(se::Object* ns) { return kb::registerClass<kSkinData>(ns); }
