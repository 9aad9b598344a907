// Event objects and the runtime's factory operations on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/factory/BaseFactory.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/TextureAtlasData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Generates one getter and one setter as free functions whose names come from the field alone: for
// bone they are get_bone and set_bone, the same names KITE_EVENT_PROPERTY(bone) puts together
// later. The setter assigns whatever the conversion delivered, with no check of its own.
#define KITE_EVENT_FIELD(Type, field)                                   \
    Type get_##field(EventObject* self) { return self->field; }         \
    void set_##field(EventObject* self, Type value) { self->field = value; }
// These six fields can be read and written by script. The event's data is left out and gets only
// the getData method, so this table offers no way to replace it.
KITE_EVENT_FIELD(std::string, type)
KITE_EVENT_FIELD(std::string, name)
KITE_EVENT_FIELD(Armature*, armature)
KITE_EVENT_FIELD(Bone*, bone)
KITE_EVENT_FIELD(Slot*, slot)
KITE_EVENT_FIELD(AnimationState*, animationState)
#undef KITE_EVENT_FIELD
#define KITE_EVENT_PROPERTY(field) kb::property(#field, #field, &get_##field, &set_##field)

UserData* getData(EventObject* self) { return self->data; }
// Both data and instance are marked Required in the row, while the armature uses the standard
// conversion. ActionData has no script class, so its conversion takes nothing but null and
// undefined, and Required refuses exactly those two.
void actionDataToInstance(ActionData* data, EventObject* instance, Armature* armature) {
    EventObject::actionDataToInstance(data, instance, armature);
}

// Getter functions are shared: get_bone serves the property bone as well as the method getBone, so
// both forms read the same field at the time of the call. Only getData asks for the value-held
// form; the other objects use the module's rooted pairing.
constexpr auto kEventObject = kb::bindClass<DragonBonesModule, EventObject, BaseObject>("EventObject",
                                                                                       kb::noConstructor,
                                                                                       kb::noFinalizer)
    .rows(KITE_EVENT_PROPERTY(type), KITE_EVENT_PROPERTY(name), KITE_EVENT_PROPERTY(armature),
          KITE_EVENT_PROPERTY(bone), KITE_EVENT_PROPERTY(slot), KITE_EVENT_PROPERTY(animationState),
          kb::method("getBone", "getBone", &get_bone),
          kb::method("getData", "getData", &getData).result<kb::AsHeld>(),
          kb::method("getAnimationState", "getAnimationState", &get_animationState),
          kb::method("getArmature", "getArmature", &get_armature),
          kb::method("getSlot", "getSlot", &get_slot),
          kb::staticFunction("actionDataToInstance", "actionDataToInstance", &actionDataToInstance)
              .args<kb::Required, kb::Required, kb::Std>());
#undef KITE_EVENT_PROPERTY

// The exclude list is a native copy made for this call, so nothing done to it reaches the script
// array. The row gives no defaults, which leaves isOverride and exclude for script to pass.
bool replaceSkin(BaseFactory* self, Armature* armature, SkinData* skin, bool isOverride,
                 std::vector<std::string> exclude) {
    return self->replaceSkin(armature, skin, isOverride, exclude);
}
// Positions in defaults count the script arguments from zero, without self: armature is 0, data is
// 1 and isOverride is 2, so defaults<2>(true) fills in the flag.
bool replaceAnimation(BaseFactory* self, Armature* armature, ArmatureData* data, bool isOverride) {
    return self->replaceAnimation(armature, data, isOverride);
}
// The slot is the fifth script argument, so the row lists four Std entries before its Required;
// adding or moving a parameter means shifting that list and the default too. An omitted
// displayIndex arrives as -1.
bool replaceSlotDisplay(BaseFactory* self, std::string dragonBonesName, std::string armatureName,
                        std::string slotName, std::string displayName, Slot* slot, int32_t displayIndex) {
    return self->replaceSlotDisplay(dragonBonesName, armatureName, slotName, displayName, slot, displayIndex);
}
// Takes the same arguments as replaceSkin except for the override flag, and the row likewise
// requires the armature and the skin.
bool changeSkin(BaseFactory* self, Armature* armature, SkinData* skin, std::vector<std::string> exclude) {
    return self->changeSkin(armature, skin, exclude);
}
// The row requires both objects. DisplayData has no script class, so the same combination applies
// as for the ActionData argument above.
void replaceDisplay(BaseFactory* self, Slot* slot, DisplayData* displayData, int32_t displayIndex) {
    self->replaceDisplay(slot, displayData, displayIndex);
}

// A factory without a runtime instance answers null instead of reading a clock through a null
// pointer.
WorldClock* getClock(BaseFactory* self) {
    DragonBones* instance = self->getDragonBonesInstance();
    return instance != nullptr ? instance->getClock() : nullptr;
}
// With the flag left out the data is disposed of as well, since the row defaults it to true;
// script that still uses the data has to pass false.
void removeDragonBonesData(BaseFactory* self, std::string name, bool disposeData) {
    self->removeDragonBonesData(name, disposeData);
}
void removeTextureAtlasData(BaseFactory* self, std::string name, bool disposeData) {
    self->removeTextureAtlasData(name, disposeData);
}
// The text is handed over as a C string, so it ends at its first zero byte, and the buffer is gone
// once this wrapper returns. Script may pass the text alone: the name then is empty and the scale
// 1.0.
DragonBonesData* parseDragonBonesData(BaseFactory* self, std::string rawData, std::string name, float scale) {
    return self->parseDragonBonesData(rawData.c_str(), name, scale);
}
void clear(BaseFactory* self, bool disposeData) { self->clear(disposeData); }

// Looks through the whole map by address and ignores the names, because the question is whether
// this very object is held, under whatever name.
bool holdsData(BaseFactory* self, const DragonBonesData* data) {
    for (const auto& entry : self->getAllDragonBonesData()) {
        if (entry.second == data) return true;
    }
    return false;
}
// Data the factory holds already stays under its one name: removing it under a second
// one would free it while the first still held it.
void addDragonBonesData(BaseFactory* self, DragonBonesData* data, std::string name) {
    // The call returns without a message or an error. With data held as "a", adding it as "b"
    // changes nothing, and it can still be found only under "a". Null never gets this far, as the
    // row marks the argument Required.
    if (holdsData(self, data)) return;
    self->addDragonBonesData(data, name);
}
// Only the armature's name is needed from script; defaults<1> fills the three names after it with
// empty strings.
Armature* buildArmature(BaseFactory* self, std::string armatureName, std::string dragonBonesName,
                        std::string skinName, std::string textureAtlasName) {
    return self->buildArmature(armatureName, dragonBonesName, skinName, textureAtlasName);
}
// One name can hold several atlases, so each map entry is a list and the search needs a second
// loop. The comparison is again by address.
bool holdsAtlas(BaseFactory* self, const TextureAtlasData* atlas) {
    for (const auto& entry : self->getAllTextureAtlasData()) {
        for (const TextureAtlasData* held : entry.second) {
            if (held == atlas) return true;
        }
    }
    return false;
}
// Keeps the same rule as addDragonBonesData: an atlas is entered once. A different atlas under a
// name already in use passes the check, while the same atlas is skipped even under its own name.
void addTextureAtlasData(BaseFactory* self, TextureAtlasData* data, std::string name) {
    if (holdsAtlas(self, data)) return;
    self->addTextureAtlasData(data, name);
}
// Script may leave out dragonBonesName, which then arrives as an empty string.
ArmatureData* getArmatureData(BaseFactory* self, std::string name, std::string dragonBonesName) {
    return self->getArmatureData(name, dragonBonesName);
}
DragonBonesData* getDragonBonesData(BaseFactory* self, std::string name) { return self->getDragonBonesData(name); }

// Script cannot construct this class; KiteFactory's binding names it as the base, which is how
// these rows serve the engine's factory. Required marks the object arguments, so null is refused
// during conversion and the wrappers above need no null checks for them.
constexpr auto kBaseFactory = kb::bindClass<DragonBonesModule, BaseFactory>("BaseFactory", kb::noConstructor,
                                                                           kb::noFinalizer)
    .rows(kb::method("replaceSkin", "replaceSkin", &replaceSkin).args<kb::Required, kb::Required>(),
          kb::method("replaceAnimation", "replaceAnimation", &replaceAnimation)
              .args<kb::Required, kb::Required>()
              .defaults<2>(true),
          kb::method("getClock", "getClock", &getClock),
          kb::method("removeDragonBonesData", "removeDragonBonesData", &removeDragonBonesData).defaults<1>(true),
          kb::method("removeTextureAtlasData", "removeTextureAtlasData", &removeTextureAtlasData).defaults<1>(true),
          kb::method("parseDragonBonesData", "parseDragonBonesData", &parseDragonBonesData).defaults<1>("", 1.0f),
          kb::method("clear", "clear", &clear).defaults<0>(true),
          kb::method("addDragonBonesData", "addDragonBonesData", &addDragonBonesData)
              .args<kb::Required>()
              .defaults<1>(""),
          kb::method("buildArmature", "buildArmature", &buildArmature).defaults<1>("", "", ""),
          kb::method("addTextureAtlasData", "addTextureAtlasData", &addTextureAtlasData)
              .args<kb::Required>()
              .defaults<1>(""),
          kb::method("getArmatureData", "getArmatureData", &getArmatureData).defaults<1>(""),
          kb::method("replaceSlotDisplay", "replaceSlotDisplay", &replaceSlotDisplay)
              .args<kb::Std, kb::Std, kb::Std, kb::Std, kb::Required>()
              .defaults<5>(-1),
          kb::method("changeSkin", "changeSkin", &changeSkin).args<kb::Required, kb::Required>(),
          kb::method("replaceDisplay", "replaceDisplay", &replaceDisplay).args<kb::Required, kb::Required>(),
          kb::method("getDragonBonesData", "getDragonBonesData", &getDragonBonesData));

}  // namespace

// These two functions are the way into the tables from outside the file; each returns the result
// of registerClass unchanged.
bool js_register_dragonbones_EventObject(se::Object* ns) { return kb::registerClass<kEventObject>(ns); }
bool js_register_dragonbones_BaseFactory(se::Object* ns) { return kb::registerClass<kBaseFactory>(ns); }
