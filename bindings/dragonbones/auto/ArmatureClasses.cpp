// Armatures and transform objects on the `dragonBones` object.
#include "bindings/dragonbones/auto/DragonBonesModule.h"
#include "bindings/dragonbones/auto/jsb_kite_dragonbones_auto.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/model/ArmatureData.h"

namespace {

namespace kb = kite::bindings;
using kb::DragonBonesModule;
using namespace dragonBones;

// Gives the optional points of intersectsSegment the type Point*. A bare nullptr passed to
// defaults would be deduced as std::nullptr_t instead. With defaults<4>, a script call of four
// numbers reaches the armature with three null points.
constexpr Point* kNoPoint = nullptr;

// Names are taken by value, so the converted string belongs to this function and lives until the
// lookup has returned.
Bone* getBone(Armature* self, std::string name) { return self->getBone(name); }
Slot* getSlot(Armature* self, std::string name) { return self->getSlot(name); }
void setClock(Armature* self, WorldClock* clock) { self->setClock(clock); }
void advanceTime(Armature* self, float passedTime) { self->advanceTime(passedTime); }
WorldClock* getClock(Armature* self) { return self->getClock(); }
// This getter and the two for the event dispatcher and the proxy pass their pointer through
// completeObjectOf rather than returning it typed. What comes back is already an se::Value, so
// their rows need result<AsScriptValue>; getClock, by contrast, returns its pointer and leaves the
// conversion to the table.
se::Value getAnimatable(Armature* self) { return kb::completeObjectOf(self->getAnimatable()); }
se::Value getEventDispatcher(Armature* self) { return kb::completeObjectOf(self->getEventDispatcher()); }
se::Value getProxy(Armature* self) { return kb::completeObjectOf(self->getProxy()); }
std::string armatureName(Armature* self) { return self->getName(); }
// Both arguments may be left out in script. The row's defaults<0> fills them from the first on, so
// a call that gives only a bone name gets updateSlot false.
void invalidUpdate(Armature* self, std::string boneName, bool updateSlot) { self->invalidUpdate(boneName, updateSlot); }

// Rows point straight at the Armature member where its signature serves as it is, and at a
// function above where names, interface pointers or clocks are involved. The rows that hand the
// armature an action, bone, slot or constraint mark that argument Required, so keep the mark when
// adding a row of that kind.
constexpr auto kArmature = kb::bindClass<DragonBonesModule, Armature, BaseObject>("Armature", kb::noConstructor,
                                                                                 kb::noFinalizer)
    .rows(kb::method("getBone", "getBone", &getBone),
          kb::method("getClock", "getClock", &getClock),
          kb::method("render", &Armature::render),
          kb::method("getSlot", "getSlot", &getSlot),
          kb::method("setClock", "setClock", &setClock),
          kb::method("_bufferAction", &Armature::_bufferAction).args<kb::Required>(),
          kb::method("_addBone", &Armature::_addBone).args<kb::Required>(),
          kb::method("getAnimatable", "getAnimatable", &getAnimatable).result<kb::AsScriptValue>(),
          kb::method("getName", "getName", &armatureName),
          kb::method("dispose", &Armature::dispose),
          kb::method("invalidUpdate", "invalidUpdate", &invalidUpdate).defaults<0>("", false),
          kb::method("getCacheFrameRate", &Armature::getCacheFrameRate),
          kb::method("getFlipY", &Armature::getFlipY),
          kb::method("getFlipX", &Armature::getFlipX),
          kb::method("intersectsSegment", &Armature::intersectsSegment).defaults<4>(kNoPoint, kNoPoint, kNoPoint),
          kb::method("setCacheFrameRate", &Armature::setCacheFrameRate),
          kb::method("_addConstraint", &Armature::_addConstraint).args<kb::Required>(),
          kb::method("setFlipY", &Armature::setFlipY),
          kb::method("setFlipX", &Armature::setFlipX),
          kb::method("_addSlot", &Armature::_addSlot).args<kb::Required>(),
          kb::method("advanceTime", "advanceTime", &advanceTime),
          kb::method("getAnimation", &Armature::getAnimation),
          kb::method("getParent", &Armature::getParent),
          kb::method("getArmatureData", &Armature::getArmatureData),
          kb::method("getEventDispatcher", "getEventDispatcher", &getEventDispatcher).result<kb::AsScriptValue>(),
          kb::method("containsPoint", &Armature::containsPoint),
          kb::method("getProxy", "getProxy", &getProxy).result<kb::AsScriptValue>());

// Script gets a view of the native transform, not a copy of its numbers. The second argument of
// viewOf names the object the view goes with; passing self ties the view to the transform object
// it was read from.
kb::View<Transform> getOffset(TransformObject* self) { return kb::viewOf(self->getOffset(), self); }
kb::View<Transform> getGlobal(TransformObject* self) { return kb::viewOf(self->getGlobal(), self); }
// The origin lies in the data the object was set up from; its view goes with the object.
kb::View<Transform> getOrigin(TransformObject* self) {
    // getOrigin returns a pointer to const, and the cast only makes it fit View<Transform>, the
    // type the other two transform getters use. Nothing is written here, but the compiler no
    // longer guards the origin against writes made through the view.
    return kb::viewOf(const_cast<Transform*>(self->getOrigin()), self);
}
kb::View<Matrix> getGlobalTransformMatrix(TransformObject* self) {
    return kb::viewOf(self->getGlobalTransformMatrix(), self);
}

// The getters that return views need no result entry, unlike the se::Value getters of the
// armature, because View is a return type the table takes as it is.
constexpr auto kTransformObject = kb::bindClass<DragonBonesModule, TransformObject, BaseObject>(
    "TransformObject", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("getOffset", "getOffset", &getOffset),
          kb::method("getGlobal", "getGlobal", &getGlobal),
          kb::method("getOrigin", "getOrigin", &getOrigin),
          kb::method("getGlobalTransformMatrix", "getGlobalTransformMatrix", &getGlobalTransformMatrix),
          kb::method("getArmature", &TransformObject::getArmature),
          kb::method("updateGlobalTransform", &TransformObject::updateGlobalTransform));

}  // namespace

// Each class has its own registration function, so the two tables of this file can be registered
// separately on the object passed as ns.
bool js_register_dragonbones_Armature(se::Object* ns) { return kb::registerClass<kArmature>(ns); }
bool js_register_dragonbones_TransformObject(se::Object* ns) { return kb::registerClass<kTransformObject>(ns); }
