// The posed skeleton, its data, skins, slots and slot data, the hit-test bounds with their
// polygons, and the vertex effects.
#include <cstddef>

#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/Attachment.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/ConstraintData.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Polygon.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonBounds.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/SwirlVertexEffect.h"
#include "spine/runtime/TransformConstraint.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/Updatable.h"
#include "spine/runtime/VertexEffect.h"

namespace {

namespace kb = kite::bindings;
using kb::CheckedValue;
using kb::SpineModule;
using namespace spine;

// A skin's table grows up to the slot index it is given. Skeletons have far fewer slots
// than this; the bound keeps a stray index from making the table grow without end.
constexpr size_t kSkinSlotLimit = 65536;

// Argument converter for a slot index that is about to be written into a skin. It differs from a
// plain integer conversion in having an upper bound as well as a lower one, and it is meant to be
// named in a row's args list, in the position of the index.
struct AsSkinSlotIndex {
    // Reports through the return value whether the argument was accepted. out is written in both
    // cases, with 0 on refusal, so a caller must look at the result: an output of 0 alone may mean
    // the first slot or a refused value.
    static bool from(const se::Value& v, size_t* out) {
        // Read as a signed long first, so that a negative script number is still recognisable as
        // negative when the range is tested.
        long value = 0;
        // The order matters: value means something only after the conversion has succeeded, and
        // the sign is tested before the cast to unsigned. Indexes 0 to 65535 pass, while 65536 and
        // -1 are refused. A lookup such as findSlotIndex answers -1 for an unknown name, so
        // passing its result straight on is refused here rather than turned into a huge index.
        const bool ok = seval_to_long(v, &value) && value >= 0 && static_cast<unsigned long>(value) < kSkinSlotLimit;
        *out = ok ? static_cast<size_t>(value) : 0;
        // The same flag that decided what went into out, so the two cannot disagree.
        return ok;
    }
};

// The polygon forms test against a polygon; without one there is nothing to test.
CheckedValue<bool> polygonContainsPoint(SkeletonBounds* bounds, Polygon* polygon, float x, float y) {
    // The first field is the answer and the second tells whether the call was accepted. A missing
    // polygon gives {false, false}, while a point outside a real polygon gives {false, true}, so
    // the two cases stay distinct.
    if (polygon == nullptr) return {false, false};
    // Only polygon is tested above; bounds is dereferenced as it is and has to be a live object.
    return {bounds->containsPoint(polygon, x, y), true};
}

// Segment counterpart of polygonContainsPoint, with the segment running from (x1, y1) to (x2, y2).
// Both are free functions with the bounds object as first parameter, so that they can stand in an
// overload list beside real member functions while adding the polygon check.
CheckedValue<bool> polygonIntersectsSegment(SkeletonBounds* bounds, Polygon* polygon, float x1, float y1, float x2,
                                            float y2) {
    // Refused before the runtime is reached, since its polygon form reads the vertices through
    // this pointer.
    if (polygon == nullptr) return {false, false};
    // A segment that misses the polygon is an accepted call with the answer false, not a refusal.
    return {bounds->intersectsSegment(polygon, x1, y1, x2, y2), true};
}

// Where the runtime overloads a name, the bare member address is ambiguous, so kb::pick selects
// one by its signature. getAttachment takes the slot as an index or as a name, with the attachment
// name second in both forms, and setSkin takes a Skin or a skin name. For updateWorldTransform
// just the form without arguments is bound, so its row is a plain method, yet it still needs the
// pick. A runtime overload added to another name here would make that row need one too.
constexpr auto kSkeleton = kb::bindClass<SpineModule, Skeleton>("Skeleton", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setToSetupPose", &Skeleton::setToSetupPose),
          kb::method("getSkin", &Skeleton::getSkin),
          kb::method("getX", &Skeleton::getX),
          kb::method("findTransformConstraint", &Skeleton::findTransformConstraint),
          kb::method("setAttachment", &Skeleton::setAttachment),
          kb::method("findIkConstraint", &Skeleton::findIkConstraint),
          kb::method("setBonesToSetupPose", &Skeleton::setBonesToSetupPose),
          kb::method("getScaleY", &Skeleton::getScaleY),
          kb::method("getScaleX", &Skeleton::getScaleX),
          kb::method("findBoneIndex", &Skeleton::findBoneIndex),
          kb::method("setSlotsToSetupPose", &Skeleton::setSlotsToSetupPose),
          kb::method("getDrawOrder", &Skeleton::getDrawOrder),
          kb::method("getTime", &Skeleton::getTime),
          kb::method("getColor", &Skeleton::getColor),
          kb::method("getIkConstraints", &Skeleton::getIkConstraints),
          kb::method("getData", &Skeleton::getData),
          kb::method("getUpdateCacheList", &Skeleton::getUpdateCacheList),
          kb::method("setScaleY", &Skeleton::setScaleY),
          kb::method("setScaleX", &Skeleton::setScaleX),
          kb::method("getPathConstraints", &Skeleton::getPathConstraints),
          kb::method("getSlots", &Skeleton::getSlots),
          kb::method("printUpdateCache", &Skeleton::printUpdateCache),
          kb::method("update", &Skeleton::update),
          kb::overloads("getAttachment", "getAttachment")
              .of(kb::form(kb::pick<Attachment*(int, const String&)>(&Skeleton::getAttachment)),
                  kb::form(kb::pick<Attachment*(const String&, const String&)>(&Skeleton::getAttachment))),
          kb::method("setTime", &Skeleton::setTime),
          kb::method("setPosition", &Skeleton::setPosition),
          kb::method("setX", &Skeleton::setX),
          kb::method("setY", &Skeleton::setY),
          kb::method("findBone", &Skeleton::findBone),
          kb::method("getY", &Skeleton::getY),
          kb::method("getBones", &Skeleton::getBones),
          kb::method("getRootBone", &Skeleton::getRootBone),
          kb::method("updateCache", &Skeleton::updateCache),
          kb::method("findSlotIndex", &Skeleton::findSlotIndex),
          kb::method("getTransformConstraints", &Skeleton::getTransformConstraints),
          kb::overloads("setSkin", "setSkin")
              .of(kb::form(kb::pick<void(Skin*)>(&Skeleton::setSkin)), kb::form(kb::pick<void(const String&)>(&Skeleton::setSkin))),
          kb::method("findSlot", &Skeleton::findSlot),
          kb::method("updateWorldTransform", kb::pick<void()>(&Skeleton::updateWorldTransform)),
          kb::method("findPathConstraint", &Skeleton::findPathConstraint));

// The number of arguments and the kind of result go together. containsPoint with a polygon and two
// coordinates answers a bool, while the two coordinates alone answer the bounding box attachment
// that was hit; intersectsSegment does the same with five and four arguments. The polygon forms go
// through the checking functions above, the others straight to the runtime. The script names
// aabbintersectsSegment and aabbcontainsPoint have a lower-case letter after aabb, unlike the C++
// members, and scripts must spell them that way.
constexpr auto kSkeletonBounds = kb::bindClass<SpineModule, SkeletonBounds>("SkeletonBounds", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getHeight", &SkeletonBounds::getHeight),
          kb::method("aabbintersectsSegment", &SkeletonBounds::aabbIntersectsSegment),
          kb::method("getWidth", &SkeletonBounds::getWidth),
          kb::method("aabbcontainsPoint", &SkeletonBounds::aabbContainsPoint),
          kb::overloads("intersectsSegment", "intersectsSegment")
              .of(kb::form(&polygonIntersectsSegment),
                  kb::form(kb::pick<BoundingBoxAttachment*(float, float, float, float)>(&SkeletonBounds::intersectsSegment))),
          kb::overloads("containsPoint", "containsPoint")
              .of(kb::form(&polygonContainsPoint), kb::form(kb::pick<BoundingBoxAttachment*(float, float)>(&SkeletonBounds::containsPoint))),
          kb::method("getPolygon", &SkeletonBounds::getPolygon));

// The row list is empty on purpose of use: a Polygon serves as a handle that getPolygon gives out
// and the polygon forms of containsPoint and intersectsSegment take back. No method for reading
// its vertices is bound here.
constexpr auto kPolygon = kb::bindClass<SpineModule, Polygon>("Polygon", kb::noConstructor, kb::noFinalizer).rows();

// Skeletons built from the same data share this object, so a change made through one of the
// setters is seen by each of them through getData. The find methods come in two kinds: most give
// the object itself, whereas findBoneIndex, findSlotIndex and findPathConstraintIndex give a
// position, with -1 when the name is unknown. Test for -1 before using the result as an index into
// getBones, getSlots or getPathConstraints.
constexpr auto kSkeletonData = kb::bindClass<SpineModule, SkeletonData>("SkeletonData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("findEvent", &SkeletonData::findEvent),
          kb::method("findAnimation", &SkeletonData::findAnimation),
          kb::method("getX", &SkeletonData::getX),
          kb::method("findTransformConstraint", &SkeletonData::findTransformConstraint),
          kb::method("setFps", &SkeletonData::setFps),
          kb::method("findIkConstraint", &SkeletonData::findIkConstraint),
          kb::method("getFps", &SkeletonData::getFps),
          kb::method("getSkins", &SkeletonData::getSkins),
          kb::method("setWidth", &SkeletonData::setWidth),
          kb::method("setVersion", &SkeletonData::setVersion),
          kb::method("setHash", &SkeletonData::setHash),
          kb::method("findBoneIndex", &SkeletonData::findBoneIndex),
          kb::method("getDefaultSkin", &SkeletonData::getDefaultSkin),
          kb::method("getHeight", &SkeletonData::getHeight),
          kb::method("setDefaultSkin", &SkeletonData::setDefaultSkin),
          kb::method("getHash", &SkeletonData::getHash),
          kb::method("getAnimations", &SkeletonData::getAnimations),
          kb::method("setImagesPath", &SkeletonData::setImagesPath),
          kb::method("getIkConstraints", &SkeletonData::getIkConstraints),
          kb::method("getImagesPath", &SkeletonData::getImagesPath),
          kb::method("getEvents", &SkeletonData::getEvents),
          kb::method("findBone", &SkeletonData::findBone),
          kb::method("setName", &SkeletonData::setName),
          kb::method("getPathConstraints", &SkeletonData::getPathConstraints),
          kb::method("getAudioPath", &SkeletonData::getAudioPath),
          kb::method("getVersion", &SkeletonData::getVersion),
          kb::method("setX", &SkeletonData::setX),
          kb::method("setY", &SkeletonData::setY),
          kb::method("setHeight", &SkeletonData::setHeight),
          kb::method("getWidth", &SkeletonData::getWidth),
          kb::method("getSlots", &SkeletonData::getSlots),
          kb::method("findSkin", &SkeletonData::findSkin),
          kb::method("getY", &SkeletonData::getY),
          kb::method("getBones", &SkeletonData::getBones),
          kb::method("findPathConstraintIndex", &SkeletonData::findPathConstraintIndex),
          kb::method("findSlotIndex", &SkeletonData::findSlotIndex),
          kb::method("getTransformConstraints", &SkeletonData::getTransformConstraints),
          kb::method("findSlot", &SkeletonData::findSlot),
          kb::method("setAudioPath", &SkeletonData::setAudioPath),
          kb::method("findPathConstraint", &SkeletonData::findPathConstraint),
          kb::method("getName", &SkeletonData::getName));

// Converters in an args list match the parameters by position. For setAttachment these are the
// bounded slot index, the attachment name with the standard conversion, and the attachment object,
// so a changed parameter order in the runtime needs the same change here. The bounded index stands
// on this row because storing an attachment is what makes the skin's table grow. addSkin and
// copySkin read the other skin through the pointer they receive, which is why their argument has a
// converter of its own.
constexpr auto kSkin = kb::bindClass<SpineModule, Skin>("Skin", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("findNamesForSlot", &Skin::findNamesForSlot),
          kb::method("getConstraints", &Skin::getConstraints),
          kb::method("removeAttachment", &Skin::removeAttachment),
          kb::method("getBones", &Skin::getBones),
          kb::method("getName", &Skin::getName),
          kb::method("getAttachment", &Skin::getAttachment),
          kb::method("addSkin", &Skin::addSkin).args<kb::AsPresentObject>(),
          kb::method("setAttachment", &Skin::setAttachment).args<AsSkinSlotIndex, kb::Std, kb::AsPresentObject>(),
          kb::method("copySkin", &Skin::copySkin).args<kb::AsPresentObject>(),
          kb::method("findAttachmentsForSlot", &Skin::findAttachmentsForSlot));

// This is the current state of one slot in one skeleton, while getData leads to the SlotData with
// its setup values. setToSetupPose resets this slot alone, whereas setSlotsToSetupPose on the
// skeleton covers all of its slots. Ask hasDarkColor before relying on getDarkColor, because a
// slot without two-colour tinting has no meaningful dark colour.
constexpr auto kSlot = kb::bindClass<SpineModule, Slot>("Slot", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getBone", &Slot::getBone),
          kb::method("setAttachmentTime", &Slot::setAttachmentTime),
          kb::method("getDarkColor", &Slot::getDarkColor),
          kb::method("getColor", &Slot::getColor),
          kb::method("setToSetupPose", &Slot::setToSetupPose),
          kb::method("getAttachment", &Slot::getAttachment),
          kb::method("getAttachmentTime", &Slot::getAttachmentTime),
          kb::method("setAttachment", &Slot::setAttachment),
          kb::method("hasDarkColor", &Slot::hasDarkColor),
          kb::method("getDeform", &Slot::getDeform),
          kb::method("getSkeleton", &Slot::getSkeleton),
          kb::method("getData", &Slot::getData));

// Setup values that a slot returns to. Unlike Slot, this table can also switch the dark colour on
// or off, through setHasDarkColor. The attachment is held by name and not as an object, since
// which attachment the name stands for depends on the skin in use. getIndex gives the slot's
// position, the same number that the index forms on Skeleton and Skin expect.
constexpr auto kSlotData = kb::bindClass<SpineModule, SlotData>("SlotData", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getIndex", &SlotData::getIndex),
          kb::method("getDarkColor", &SlotData::getDarkColor),
          kb::method("getAttachmentName", &SlotData::getAttachmentName),
          kb::method("getColor", &SlotData::getColor),
          kb::method("getName", &SlotData::getName),
          kb::method("setBlendMode", &SlotData::setBlendMode),
          kb::method("getBlendMode", &SlotData::getBlendMode),
          kb::method("hasDarkColor", &SlotData::hasDarkColor),
          kb::method("setHasDarkColor", &SlotData::setHasDarkColor),
          kb::method("setAttachmentName", &SlotData::setAttachmentName),
          kb::method("getBoneData", &SlotData::getBoneData));

// Has no rows of its own, but the two effects below name it as their base, so the table has to
// exist for them.
constexpr auto kVertexEffect = kb::bindClass<SpineModule, VertexEffect>("VertexEffect", kb::noConstructor, kb::noFinalizer).rows();

// The third template argument names the base class. It must be a real C++ base of the bound type
// and agree with the runtime's hierarchy.
constexpr auto kJitterVertexEffect = kb::bindClass<SpineModule, JitterVertexEffect, VertexEffect>("JitterVertexEffect", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setJitterX", &JitterVertexEffect::setJitterX),
          kb::method("setJitterY", &JitterVertexEffect::setJitterY),
          kb::method("getJitterX", &JitterVertexEffect::getJitterX),
          kb::method("getJitterY", &JitterVertexEffect::getJitterY));

// Centre and world position are separate pairs of values with similar names, so take care when
// editing: each row's script name has to match the member beside it, and the compiler accepts a
// mix-up because these members share the same signatures.
constexpr auto kSwirlVertexEffect = kb::bindClass<SpineModule, SwirlVertexEffect, VertexEffect>("SwirlVertexEffect", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setRadius", &SwirlVertexEffect::setRadius),
          kb::method("getAngle", &SwirlVertexEffect::getAngle),
          kb::method("getCenterY", &SwirlVertexEffect::getCenterY),
          kb::method("getCenterX", &SwirlVertexEffect::getCenterX),
          kb::method("setAngle", &SwirlVertexEffect::setAngle),
          kb::method("setWorldX", &SwirlVertexEffect::setWorldX),
          kb::method("setWorldY", &SwirlVertexEffect::setWorldY),
          kb::method("getWorldY", &SwirlVertexEffect::getWorldY),
          kb::method("getWorldX", &SwirlVertexEffect::getWorldX),
          kb::method("setCenterY", &SwirlVertexEffect::setCenterY),
          kb::method("setCenterX", &SwirlVertexEffect::setCenterX),
          kb::method("getRadius", &SwirlVertexEffect::getRadius));

}  // namespace

// The table is a template argument, not a run-time one, so each class gets its own instantiation
// of registerClass. The tables are local to this source file, which leaves these functions as the
// way to reach them from outside. The result of registerClass is handed back unchanged, so the
// caller has to check it.
bool registerSpineSkeletonClass(se::Object* ns) { return kb::registerClass<kSkeleton>(ns); }
bool registerSpineSkeletonBoundsClass(se::Object* ns) { return kb::registerClass<kSkeletonBounds>(ns); }
bool registerSpinePolygonClass(se::Object* ns) { return kb::registerClass<kPolygon>(ns); }
bool registerSpineSkeletonDataClass(se::Object* ns) { return kb::registerClass<kSkeletonData>(ns); }
bool registerSpineSkinClass(se::Object* ns) { return kb::registerClass<kSkin>(ns); }
bool registerSpineSlotClass(se::Object* ns) { return kb::registerClass<kSlot>(ns); }
bool registerSpineSlotDataClass(se::Object* ns) { return kb::registerClass<kSlotData>(ns); }
// The base of the two effect classes registered by the functions that follow.
bool registerSpineVertexEffectClass(se::Object* ns) { return kb::registerClass<kVertexEffect>(ns); }
bool registerSpineJitterVertexEffectClass(se::Object* ns) { return kb::registerClass<kJitterVertexEffect>(ns); }
bool registerSpineSwirlVertexEffectClass(se::Object* ns) { return kb::registerClass<kSwirlVertexEffect>(ns); }
