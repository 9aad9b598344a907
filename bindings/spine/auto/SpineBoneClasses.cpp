// The bones of a live skeleton and the bone data they are made from.
#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/Skeleton.h"

namespace {

namespace kb = kite::bindings;
using kb::SpineModule;
using namespace spine;

// Setters on the local pose do not move anything by themselves: the world values follow when
// updateWorldTransform runs. It has two forms, one without arguments that uses the bone's own pose
// and one taking seven floats, and pick tells the two members apart by signature. Values written
// straight to the world transform last only until the next such update. getParent gives null for
// the root bone. isYDown and setYDown are static and take no receiver, so setYDown changes the
// axis direction for every bone of every skeleton.
constexpr auto kBone = kb::bindClass<SpineModule, Bone>("Bone", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setD", &Bone::setD),
          kb::method("setAppliedRotation", &Bone::setAppliedRotation),
          kb::method("setAScaleY", &Bone::setAScaleY),
          kb::method("setAScaleX", &Bone::setAScaleX),
          kb::method("getB", &Bone::getB),
          kb::method("getC", &Bone::getC),
          kb::method("getD", &Bone::getD),
          kb::method("getWorldScaleY", &Bone::getWorldScaleY),
          kb::method("getX", &Bone::getX),
          kb::method("getY", &Bone::getY),
          kb::method("getChildren", &Bone::getChildren),
          kb::method("setWorldX", &Bone::setWorldX),
          kb::method("setAppliedValid", &Bone::setAppliedValid),
          kb::method("getRotation", &Bone::getRotation),
          kb::method("getAShearX", &Bone::getAShearX),
          kb::method("getAShearY", &Bone::getAShearY),
          kb::method("getWorldRotationY", &Bone::getWorldRotationY),
          kb::method("isAppliedValid", &Bone::isAppliedValid),
          kb::method("getScaleY", &Bone::getScaleY),
          kb::method("getScaleX", &Bone::getScaleX),
          kb::method("setToSetupPose", &Bone::setToSetupPose),
          kb::method("getWorldToLocalRotationX", &Bone::getWorldToLocalRotationX),
          kb::method("getWorldToLocalRotationY", &Bone::getWorldToLocalRotationY),
          kb::method("getAScaleX", &Bone::getAScaleX),
          kb::method("getA", &Bone::getA),
          kb::method("setRotation", &Bone::setRotation),
          kb::method("getAX", &Bone::getAX),
          kb::method("getData", &Bone::getData),
          kb::method("setShearX", &Bone::setShearX),
          kb::method("setShearY", &Bone::setShearY),
          kb::method("setScaleY", &Bone::setScaleY),
          kb::method("setScaleX", &Bone::setScaleX),
          kb::method("setA", &Bone::setA),
          kb::method("setB", &Bone::setB),
          kb::method("getAScaleY", &Bone::getAScaleY),
          kb::method("getWorldScaleX", &Bone::getWorldScaleX),
          kb::method("getWorldRotationX", &Bone::getWorldRotationX),
          kb::method("getShearX", &Bone::getShearX),
          kb::method("update", &Bone::update),
          kb::method("getShearY", &Bone::getShearY),
          kb::method("setAShearX", &Bone::setAShearX),
          kb::method("setAShearY", &Bone::setAShearY),
          kb::method("setActive", &Bone::setActive),
          kb::method("setC", &Bone::setC),
          kb::method("setWorldY", &Bone::setWorldY),
          kb::method("setX", &Bone::setX),
          kb::method("setY", &Bone::setY),
          kb::method("setAX", &Bone::setAX),
          kb::method("setAY", &Bone::setAY),
          kb::method("isActive", &Bone::isActive),
          kb::method("getAY", &Bone::getAY),
          kb::method("rotateWorld", &Bone::rotateWorld),
          kb::method("getParent", &Bone::getParent),
          kb::method("getAppliedRotation", &Bone::getAppliedRotation),
          kb::overloads("updateWorldTransform", "updateWorldTransform")
              .of(kb::form(kb::pick<void()>(&Bone::updateWorldTransform)),
                  kb::form(kb::pick<void(float, float, float, float, float, float, float)>(&Bone::updateWorldTransform))),
          kb::method("getWorldY", &Bone::getWorldY),
          kb::method("getWorldX", &Bone::getWorldX),
          kb::method("getSkeleton", &Bone::getSkeleton),
          kb::staticFunction("isYDown", &Bone::isYDown),
          kb::staticFunction("setYDown", &Bone::setYDown));

// BoneData is the setup pose, shared by all skeletons made from the same skeleton data, so a
// setter here is not local to one character. Live bones do not follow at once: with a bone at
// rotation 10, setRotation(30) on its data leaves the bone at 10 until setToSetupPose copies the
// 30 over. The index and the parent have getters only, as they fix the bone's place in the
// hierarchy. isSkinRequired marks a bone that is active only while a skin that lists it is in use.
constexpr auto kBoneData = kb::bindClass<SpineModule, BoneData>("BoneData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getX", &BoneData::getX),
          kb::method("getY", &BoneData::getY),
          kb::method("getRotation", &BoneData::getRotation),
          kb::method("isSkinRequired", &BoneData::isSkinRequired),
          kb::method("getIndex", &BoneData::getIndex),
          kb::method("getScaleY", &BoneData::getScaleY),
          kb::method("getScaleX", &BoneData::getScaleX),
          kb::method("getLength", &BoneData::getLength),
          kb::method("getName", &BoneData::getName),
          kb::method("setLength", &BoneData::setLength),
          kb::method("setRotation", &BoneData::setRotation),
          kb::method("setShearX", &BoneData::setShearX),
          kb::method("setShearY", &BoneData::setShearY),
          kb::method("setScaleY", &BoneData::setScaleY),
          kb::method("setScaleX", &BoneData::setScaleX),
          kb::method("getShearX", &BoneData::getShearX),
          kb::method("getShearY", &BoneData::getShearY),
          kb::method("setX", &BoneData::setX),
          kb::method("setY", &BoneData::setY),
          kb::method("setSkinRequired", &BoneData::setSkinRequired),
          kb::method("getParent", &BoneData::getParent),
          kb::method("getTransformMode", &BoneData::getTransformMode),
          kb::method("setTransformMode", &BoneData::setTransformMode));

}  // namespace

// Bones reach script through a skeleton and belong to it. The class has no finalizer, so
// collecting the script object leaves the bone in place, and script must not use a bone once its
// skeleton is gone.
bool registerSpineBoneClass(se::Object* ns) { return kb::registerClass<kBone>(ns); }
// Needed beside the Bone class because getData on a live bone returns a BoneData, whose rows
// script finds on the prototype set up here.
bool registerSpineBoneDataClass(se::Object* ns) { return kb::registerClass<kBoneData>(ns); }
