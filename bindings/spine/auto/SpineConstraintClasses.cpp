// Constraint data and the live IK, path and transform constraints of a skeleton.
#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/ConstraintData.h"
#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TransformConstraint.h"
#include "spine/runtime/TransformConstraintData.h"

namespace {

namespace kb = kite::bindings;
using kb::SpineModule;
using namespace spine;

// Constraints read their target whenever they are applied or built, so every "setTarget"
// needs one.

constexpr auto kConstraintData = kb::bindClass<SpineModule, ConstraintData>("ConstraintData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setOrder", &ConstraintData::setOrder).args<kb::AsWrappedSize>(),
          kb::method("getName", &ConstraintData::getName),
          kb::method("setSkinRequired", &ConstraintData::setSkinRequired),
          kb::method("getOrder", &ConstraintData::getOrder).result<kb::AsWrappedSize>(),
          kb::method("isSkinRequired", &ConstraintData::isSkinRequired));

// Script can neither create nor free a live constraint; it only gets hold of ones that native code
// made. No parent is named, so getOrder is a row of its own here and, unlike the one on
// ConstraintData, goes without AsWrappedSize. The path and transform constraints below have an
// "apply" row besides "update"; this one has "update" only.
constexpr auto kIkConstraint = kb::bindClass<SpineModule, IkConstraint>("IkConstraint", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getMix", &IkConstraint::getMix),
          kb::method("getStretch", &IkConstraint::getStretch),
          kb::method("getCompress", &IkConstraint::getCompress),
          kb::method("setStretch", &IkConstraint::setStretch),
          kb::method("setActive", &IkConstraint::setActive),
          kb::method("getBones", &IkConstraint::getBones),
          kb::method("setTarget", &IkConstraint::setTarget).args<kb::AsPresentObject>(),
          kb::method("setBendDirection", &IkConstraint::setBendDirection),
          kb::method("update", &IkConstraint::update),
          kb::method("getTarget", &IkConstraint::getTarget),
          kb::method("setCompress", &IkConstraint::setCompress),
          kb::method("getBendDirection", &IkConstraint::getBendDirection),
          kb::method("getOrder", &IkConstraint::getOrder),
          kb::method("getSoftness", &IkConstraint::getSoftness),
          kb::method("setMix", &IkConstraint::setMix),
          kb::method("getData", &IkConstraint::getData),
          kb::method("setSoftness", &IkConstraint::setSoftness),
          kb::method("isActive", &IkConstraint::isActive));

// Name, order and the skin-required flag come from the ConstraintData prototype, so they have no
// rows here. The values are the setup ones: Spine copies mix, softness, bend direction, compress
// and stretch to the live constraint when it is built and again when bones return to the setup
// pose. Until then, a change made here does not show on an existing IkConstraint.
constexpr auto kIkConstraintData = kb::bindClass<SpineModule, IkConstraintData, ConstraintData>("IkConstraintData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getMix", &IkConstraintData::getMix),
          kb::method("setUniform", &IkConstraintData::setUniform),
          kb::method("setStretch", &IkConstraintData::setStretch),
          kb::method("getUniform", &IkConstraintData::getUniform),
          kb::method("getBones", &IkConstraintData::getBones),
          kb::method("setTarget", &IkConstraintData::setTarget).args<kb::AsPresentObject>(),
          kb::method("getTarget", &IkConstraintData::getTarget),
          kb::method("setCompress", &IkConstraintData::setCompress),
          kb::method("getBendDirection", &IkConstraintData::getBendDirection),
          kb::method("setBendDirection", &IkConstraintData::setBendDirection),
          kb::method("getSoftness", &IkConstraintData::getSoftness),
          kb::method("getStretch", &IkConstraintData::getStretch),
          kb::method("setMix", &IkConstraintData::setMix),
          kb::method("getCompress", &IkConstraintData::getCompress),
          kb::method("setSoftness", &IkConstraintData::setSoftness));

// In Spine the target of a path constraint is a slot, the one that carries the path attachment,
// while IK and transform constraints target a bone. setTarget therefore takes a different script
// class here although the row looks the same. Bones, order and data can be read but not replaced.
constexpr auto kPathConstraint = kb::bindClass<SpineModule, PathConstraint>("PathConstraint", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setSpacing", &PathConstraint::setSpacing),
          kb::method("setRotateMix", &PathConstraint::setRotateMix),
          kb::method("getRotateMix", &PathConstraint::getRotateMix),
          kb::method("setActive", &PathConstraint::setActive),
          kb::method("getBones", &PathConstraint::getBones),
          kb::method("setTarget", &PathConstraint::setTarget).args<kb::AsPresentObject>(),
          kb::method("getTranslateMix", &PathConstraint::getTranslateMix),
          kb::method("update", &PathConstraint::update),
          kb::method("getTarget", &PathConstraint::getTarget),
          kb::method("getSpacing", &PathConstraint::getSpacing),
          kb::method("getOrder", &PathConstraint::getOrder),
          kb::method("isActive", &PathConstraint::isActive),
          kb::method("apply", &PathConstraint::apply),
          kb::method("setPosition", &PathConstraint::setPosition),
          kb::method("getData", &PathConstraint::getData),
          kb::method("getPosition", &PathConstraint::getPosition),
          kb::method("setTranslateMix", &PathConstraint::setTranslateMix));

// Each value has a getter and a setter except the bone list, which can only be read. The target is
// slot data, and Spine looks up the live slot by that target's name when it builds a constraint. A
// new target set here thus affects constraints built later, and a missing one would break that
// lookup, hence AsPresentObject. The three modes live only on the data; PathConstraint has no rows
// for them.
constexpr auto kPathConstraintData = kb::bindClass<SpineModule, PathConstraintData, ConstraintData>("PathConstraintData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setOffsetRotation", &PathConstraintData::setOffsetRotation),
          kb::method("setSpacing", &PathConstraintData::setSpacing),
          kb::method("getOffsetRotation", &PathConstraintData::getOffsetRotation),
          kb::method("setSpacingMode", &PathConstraintData::setSpacingMode),
          kb::method("getRotateMix", &PathConstraintData::getRotateMix),
          kb::method("getPositionMode", &PathConstraintData::getPositionMode),
          kb::method("getBones", &PathConstraintData::getBones),
          kb::method("setTarget", &PathConstraintData::setTarget).args<kb::AsPresentObject>(),
          kb::method("getTranslateMix", &PathConstraintData::getTranslateMix),
          kb::method("getSpacing", &PathConstraintData::getSpacing),
          kb::method("getTarget", &PathConstraintData::getTarget),
          kb::method("getRotateMode", &PathConstraintData::getRotateMode),
          kb::method("setRotateMode", &PathConstraintData::setRotateMode),
          kb::method("getSpacingMode", &PathConstraintData::getSpacingMode),
          kb::method("setRotateMix", &PathConstraintData::setRotateMix),
          kb::method("setPosition", &PathConstraintData::setPosition),
          kb::method("setPositionMode", &PathConstraintData::setPositionMode),
          kb::method("getPosition", &PathConstraintData::getPosition),
          kb::method("setTranslateMix", &PathConstraintData::setTranslateMix));

// Rotation, translation, scale and shear each have their own mix, so script can fade one without
// touching the rest. The offsets and the local and relative flags are not here: they belong to the
// data object, which script reaches through getData.
constexpr auto kTransformConstraint = kb::bindClass<SpineModule, TransformConstraint>("TransformConstraint", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setActive", &TransformConstraint::setActive),
          kb::method("getScaleMix", &TransformConstraint::getScaleMix),
          kb::method("setRotateMix", &TransformConstraint::setRotateMix),
          kb::method("getRotateMix", &TransformConstraint::getRotateMix),
          kb::method("getBones", &TransformConstraint::getBones),
          kb::method("setTarget", &TransformConstraint::setTarget).args<kb::AsPresentObject>(),
          kb::method("getTranslateMix", &TransformConstraint::getTranslateMix),
          kb::method("setShearMix", &TransformConstraint::setShearMix),
          kb::method("update", &TransformConstraint::update),
          kb::method("getTarget", &TransformConstraint::getTarget),
          kb::method("setScaleMix", &TransformConstraint::setScaleMix),
          kb::method("getOrder", &TransformConstraint::getOrder),
          kb::method("getShearMix", &TransformConstraint::getShearMix),
          kb::method("apply", &TransformConstraint::apply),
          kb::method("getData", &TransformConstraint::getData),
          kb::method("isActive", &TransformConstraint::isActive),
          kb::method("setTranslateMix", &TransformConstraint::setTranslateMix));

// All rows of this table are getters, which sets it apart from the IK and path data above:
// offsets, mixes, flags and target can be read but not written. Script can still change the order
// and the skin-required flag, because those setters are inherited from ConstraintData. With no
// setTarget there is also no AsPresentObject argument here.
constexpr auto kTransformConstraintData = kb::bindClass<SpineModule, TransformConstraintData, ConstraintData>("TransformConstraintData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getOffsetRotation", &TransformConstraintData::getOffsetRotation),
          kb::method("getRotateMix", &TransformConstraintData::getRotateMix),
          kb::method("isLocal", &TransformConstraintData::isLocal),
          kb::method("getBones", &TransformConstraintData::getBones),
          kb::method("isRelative", &TransformConstraintData::isRelative),
          kb::method("getTranslateMix", &TransformConstraintData::getTranslateMix),
          kb::method("getTarget", &TransformConstraintData::getTarget),
          kb::method("getOffsetScaleX", &TransformConstraintData::getOffsetScaleX),
          kb::method("getOffsetScaleY", &TransformConstraintData::getOffsetScaleY),
          kb::method("getOffsetShearY", &TransformConstraintData::getOffsetShearY),
          kb::method("getOffsetY", &TransformConstraintData::getOffsetY),
          kb::method("getOffsetX", &TransformConstraintData::getOffsetX),
          kb::method("getShearMix", &TransformConstraintData::getShearMix),
          kb::method("getScaleMix", &TransformConstraintData::getScaleMix));

}  // namespace

// Has to run before the IK, path and transform data registrations, because all three name
// ConstraintData as their parent and their registration reads the prototype kept by this one.
bool registerSpineConstraintDataClass(se::Object* ns) { return kb::registerClass<kConstraintData>(ns); }
// The live constraint has no bound parent, so it does not depend on ConstraintData being
// registered first. The same goes for the path and transform constraints below.
bool registerSpineIkConstraintClass(se::Object* ns) { return kb::registerClass<kIkConstraint>(ns); }
// Needs the ConstraintData registration to have run. Without the parent's prototype, an
// IkConstraintData object would lack getName, getOrder and the other inherited rows.
bool registerSpineIkConstraintDataClass(se::Object* ns) { return kb::registerClass<kIkConstraintData>(ns); }
// Registers the live class only. The object its getData row returns belongs to PathConstraintData,
// which has a registration of its own on the next line.
bool registerSpinePathConstraintClass(se::Object* ns) { return kb::registerClass<kPathConstraint>(ns); }
// A child of ConstraintData, so it comes after that registration. Its order relative to the IK and
// transform data does not matter, as none of them is a parent of another.
bool registerSpinePathConstraintDataClass(se::Object* ns) { return kb::registerClass<kPathConstraintData>(ns); }
// Independent of the other classes here as far as prototypes go. Like its siblings it passes on
// the bool from registerClass unchanged, so the caller can see a failed registration.
bool registerSpineTransformConstraintClass(se::Object* ns) { return kb::registerClass<kTransformConstraint>(ns); }
// The third child of ConstraintData and bound by the same rule: the parent goes first.
bool registerSpineTransformConstraintDataClass(se::Object* ns) { return kb::registerClass<kTransformConstraintData>(ns); }
