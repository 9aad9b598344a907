// Armature data and DragonBones data on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Script reads and writes the field itself through this pair, so a change to the rate runs no
// other code of ArmatureData.
uint32_t frameRate(ArmatureData* self) { return self->frameRate; }
void setFrameRate(ArmatureData* self, uint32_t value) { self->frameRate = value; }
std::string armatureName(ArmatureData* self) { return self->name; }
void setArmatureName(ArmatureData* self, std::string value) { self->name = std::move(value); }
BoneData* getBone(ArmatureData* self, std::string name) { return self->getBone(name); }
// The row's args list names only the first parameter, the action, as Required; isDefault has no
// entry there and no default value in the row.
void addAction(ArmatureData* self, ActionData* value, bool isDefault) { self->addAction(value, isDefault); }
SlotData* getSlot(ArmatureData* self, std::string name) { return self->getSlot(name); }
SkinData* getSkin(ArmatureData* self, std::string name) { return self->getSkin(name); }
// A mesh is found by three names in the order skin, slot, mesh. The result is the se::Value made
// by plainCopyOf, as for getConstraint, whereas bones, slots and skins go out as typed pointers.
se::Value getMesh(ArmatureData* self, std::string skinName, std::string slotName, std::string meshName) {
    return kb::plainCopyOf(self->getMesh(skinName, slotName, meshName));
}
// Returning by value copies the vector, so changes to the list script receives do not reach
// animationNames.
std::vector<std::string> getAnimationNames(ArmatureData* self) { return self->animationNames; }
void addConstraint(ArmatureData* self, ConstraintData* value) { self->addConstraint(value); }
// The bounds are handed out as a view tied to the armature data, so script looks at the native
// rectangle rather than at numbers taken at the time of the call.
kb::View<Rectangle> getAABB(ArmatureData* self) { return kb::viewOf(self->getAABB(), self); }
AnimationData* getAnimation(ArmatureData* self, std::string name) { return self->getAnimation(name); }
se::Value getConstraint(ArmatureData* self, std::string name) { return kb::plainCopyOf(self->getConstraint(name)); }

// User data is returned with AsHeld here and in the DragonBones data table alike. Members without
// string parameters or special results are bound directly; the rest go through the functions
// above. setParent is among the direct ones, so script can change the parent pointer without the
// armature being added anywhere, which matters to addArmature below.
constexpr auto kArmatureData = kb::bindClass<DragonBonesModule, ArmatureData, BaseObject>("ArmatureData",
                                                                                         kb::noConstructor,
                                                                                         kb::noFinalizer)
    .rows(kb::property("frameRate", "frameRate", &frameRate, &setFrameRate),
          kb::property("name", "name", &armatureName, &setArmatureName),
          kb::method("getBone", "getBone", &getBone),
          kb::method("addAction", "addAction", &addAction).args<kb::Required>(),
          kb::method("setUserData", &ArmatureData::setUserData),
          kb::method("getSlot", "getSlot", &getSlot),
          kb::method("getSkin", "getSkin", &getSkin),
          kb::method("setDefaultAnimation", &ArmatureData::setDefaultAnimation),
          kb::method("setType", &ArmatureData::setType),
          kb::method("setParent", &ArmatureData::setParent),
          kb::method("getDefaultSkin", &ArmatureData::getDefaultSkin),
          kb::method("getMesh", "getMesh", &getMesh).result<kb::AsScriptValue>(),
          kb::method("setDefaultSkin", &ArmatureData::setDefaultSkin),
          kb::method("getAnimationNames", "getAnimationNames", &getAnimationNames),
          kb::method("getType", &ArmatureData::getType),
          kb::method("addConstraint", "addConstraint", &addConstraint).args<kb::Required>(),
          kb::method("getUserData", &ArmatureData::getUserData).result<kb::AsHeld>(),
          kb::method("getAABB", "getAABB", &getAABB),
          kb::method("getParent", &ArmatureData::getParent),
          kb::method("getDefaultAnimation", &ArmatureData::getDefaultAnimation),
          kb::method("getAnimation", "getAnimation", &getAnimation),
          kb::method("getConstraint", "getConstraint", &getConstraint).result<kb::AsScriptValue>(),
          kb::method("sortBones", &ArmatureData::sortBones));

std::string dataName(DragonBonesData* self) { return self->name; }
void setDataName(DragonBonesData* self, std::string value) { self->name = std::move(value); }
// Goes out as a number array made by numberArrayOf on each call, so the row marks it
// AsScriptValue.
se::Value getFrameIndices(DragonBonesData* self) { return kb::numberArrayOf(self->getFrameIndices()); }
ArmatureData* getArmature(DragonBonesData* self, std::string name) { return self->getArmature(name); }
std::vector<std::string> getArmatureNames(DragonBonesData* self) { return self->armatureNames; }

// An armature data another DragonBones data holds stays there: both would free it.
void addArmature(DragonBonesData* self, ArmatureData* value) {
    // The value is dereferenced without a null check, which is why its row marks the argument
    // Required.
    DragonBonesData* holder = value->getParent();
    // A parent pointer alone does not prove that the parent holds the armature, so the holder is
    // also asked for it by name. Take an armature named "hero" whose parent is A: adding it to B
    // returns here if A finds that same armature under "hero", and goes on if A finds nothing or a
    // different one. No parent, or self as parent, goes on as well. Script gets no error when the
    // call is dropped.
    if (holder != nullptr && holder != self && holder->getArmature(value->name) == value) return;
    // Reached also when self is already the parent, so adding an armature to its own data again is
    // left for DragonBonesData::addArmature to deal with.
    self->addArmature(value);
}

// addArmature must stay bound through the function above. Pointing the row at the member itself
// would skip the check for another holder.
constexpr auto kDragonBonesData = kb::bindClass<DragonBonesModule, DragonBonesData, BaseObject>(
    "DragonBonesData", kb::noConstructor, kb::noFinalizer)
    .rows(kb::property("name", "name", &dataName, &setDataName),
          kb::method("setUserData", &DragonBonesData::setUserData),
          kb::method("getUserData", &DragonBonesData::getUserData).result<kb::AsHeld>(),
          kb::method("getFrameIndices", "getFrameIndices", &getFrameIndices).result<kb::AsScriptValue>(),
          kb::method("getArmature", "getArmature", &getArmature),
          kb::method("getArmatureNames", "getArmatureNames", &getArmatureNames),
          kb::method("addArmature", "addArmature", &addArmature).args<kb::Required>());

}  // namespace

// Only wraps the table for callers in other files; the properties and methods script sees are
// decided by the rows above.
bool js_register_dragonbones_ArmatureData(se::Object* ns) { return kb::registerClass<kArmatureData>(ns); }
bool js_register_dragonbones_DragonBonesData(se::Object* ns) { return kb::registerClass<kDragonBonesData>(ns); }
