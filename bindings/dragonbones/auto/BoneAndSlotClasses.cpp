// Bones and slots on the `dragonBones` object, below TransformObject.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/BoundingBoxData.h"
#include "dragonbones/runtime/model/SlotData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// A typed null for the optional point arguments below. A bare nullptr would have the type
// std::nullptr_t instead of Point*, so the defaults would not carry the parameter's own type.
constexpr Point* kNoPoint = nullptr;

// Returns the name by value, so the string handed to script does not depend on the bone staying
// alive.
std::string boneName(Bone* self) { return self->getName(); }
// The null test short-circuits: a null bone gives false and Bone::contains is not called.
bool contains(Bone* self, Bone* value) { return value != nullptr && self->contains(value); }
// Adds no checks of its own. The init row marks both arguments kb::Required, so keep that marking
// when editing the row.
void initBone(Bone* self, BoneData* data, Armature* armature) { self->init(data, armature); }
// The bone hands out its data as const, while the script class for BoneData is bound to the
// non-const type and has setters, so the const is cast away. Writes from script then change the
// bone's data object itself, not a copy.
BoneData* getBoneData(Bone* self) { return const_cast<BoneData*>(self->getBoneData()); }

// Script can neither create a bone with new nor free one when its script object is collected; the
// lifetime stays with native code.
constexpr auto kBone = kb::bindClass<DragonBonesModule, Bone, TransformObject>("Bone", kb::noConstructor,
                                                                              kb::noFinalizer)
    .rows(kb::method("getOffsetMode", &Bone::getOffsetMode),
          kb::method("getParent", &Bone::getParent),
          kb::method("getName", "getName", &boneName),
          kb::method("contains", "contains", &contains),
          kb::method("update", &Bone::update),
          kb::method("updateByConstraint", &Bone::updateByConstraint),
          kb::method("getVisible", &Bone::getVisible),
          kb::method("init", "init", &initBone).args<kb::Required, kb::Required>(),
          kb::method("invalidUpdate", &Bone::invalidUpdate),
          kb::method("setOffsetMode", &Bone::setOffsetMode),
          kb::method("setVisible", &Bone::setVisible),
          kb::method("getBoneData", "getBoneData", &getBoneData));

std::string displayController(Slot* self) { return self->displayController; }
// The string arrives by value and is moved into the field, which saves a second copy.
void setDisplayController(Slot* self, std::string value) { self->displayController = std::move(value); }
int32_t zOrder(Slot* self) { return self->_zOrder; }
// Writes the field directly. The _setZorder row goes through the slot's own method instead, so the
// two paths need not have the same effect.
void setZOrder(Slot* self, int32_t value) { self->_zOrder = value; }
void updateColor(Slot* self) { self->_updateColor(); }
void setRawDisplayDatas(Slot* self, const std::vector<DisplayData*>* value) { self->setRawDisplayDatas(value); }
// Drops const for the same reason as getBoneData: script gets the slot's own data object and can
// change it.
SlotData* getSlotData(Slot* self) { return const_cast<SlotData*>(self->getSlotData()); }
std::string slotName(Slot* self) { return self->getName(); }
void replaceDisplayData(Slot* self, DisplayData* value, int32_t index) { self->replaceDisplayData(value, index); }

// For intersectsSegment, defaults<4> starts at the argument with index 4: a call with four
// arguments gets null for the three points at indexes 4, 5 and 6, and a call with five gets null
// for the last two.
constexpr auto kSlot = kb::bindClass<DragonBonesModule, Slot, TransformObject>("Slot", kb::noConstructor,
                                                                              kb::noFinalizer)
    .rows(kb::property("displayController", "displayController", &displayController, &setDisplayController),
          kb::property("_zOrder", "_zOrder", &zOrder, &setZOrder),
          kb::method("_updateColor", "_updateColor", &updateColor),
          kb::method("setRawDisplayDatas", "setRawDisplayDatas", &setRawDisplayDatas),
          kb::method("getVisible", &Slot::getVisible),
          kb::method("getSlotData", "getSlotData", &getSlotData),
          kb::method("getName", "getName", &slotName),
          kb::method("_setZorder", &Slot::_setZorder),
          kb::method("invalidUpdate", &Slot::invalidUpdate),
          kb::method("getChildArmature", &Slot::getChildArmature),
          kb::method("intersectsSegment", &Slot::intersectsSegment).defaults<4>(kNoPoint, kNoPoint, kNoPoint),
          kb::method("update", &Slot::update),
          kb::method("updateTransformAndMatrix", &Slot::updateTransformAndMatrix),
          kb::method("getParent", &Slot::getParent),
          kb::method("getBoundingBoxData", &Slot::getBoundingBoxData),
          kb::method("setChildArmature", &Slot::setChildArmature),
          kb::method("replaceDisplayData", "replaceDisplayData", &replaceDisplayData),
          kb::method("containsPoint", &Slot::containsPoint),
          kb::method("setVisible", &Slot::setVisible));

}  // namespace

// The table is passed as a template argument, so it has to remain a compile-time constant.
bool js_register_dragonbones_Bone(se::Object* ns) { return kb::registerClass<kBone>(ns); }
bool js_register_dragonbones_Slot(se::Object* ns) { return kb::registerClass<kSlot>(ns); }
