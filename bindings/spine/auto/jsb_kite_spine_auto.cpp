// The `spine` namespace's classes, registered in their fixed order: every parent before
// its children, and the runtime's "Skeleton" after the renderer's class of that name, so
// the name on the namespace ends up denoting the runtime's skeleton.
#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"

namespace {

using Registration = bool (*)(se::Object*);

// The order of the entries is the order of registration, so a new class goes in below the class it
// derives from. For example, Timeline comes before CurveTimeline, which comes before
// TranslateTimeline, and SkeletonRenderer comes before SkeletonAnimation.
const Registration kRegistrations[] = {
    registerSpineSlotClass,
    registerSpineAttachUtilBaseClass,
    registerSpineRealTimeAttachUtilClass,
    registerSpineConstraintDataClass,
    registerSpinePolygonClass,
    registerSpineSkeletonCacheAnimationClass,
    registerSpineAttachmentClass,
    registerSpineVertexAttachmentClass,
    registerSpineSkeletonDataMgrClass,
    registerSpineVertexEffectClass,
    registerSpineJitterVertexEffectClass,
    registerSpineSkeletonCacheMgrClass,
    registerSpineTimelineClass,
    registerSpineCurveTimelineClass,
    registerSpineIkConstraintTimelineClass,
    registerSpineSkeletonRendererClass,
    registerSpineAnimationClass,
    registerSpineMeshAttachmentClass,
    registerSpineTranslateTimelineClass,
    registerSpineShearTimelineClass,
    registerSpineAttachmentTimelineClass,
    registerSpinePathConstraintMixTimelineClass,
    registerSpinePathConstraintPositionTimelineClass,
    registerSpinePathConstraintSpacingTimelineClass,
    registerSpineSkeletonAnimationClass,
    registerSpineIkConstraintDataClass,
    registerSpineSwirlVertexEffectClass,
    registerSpineAnimationStateDataClass,
    registerSpinePointAttachmentClass,
    registerSpineAnimationStateClass,
    registerSpineTrackEntryClass,
    registerSpineBoneDataClass,
    registerSpineScaleTimelineClass,
    registerSpineSkeletonDataClass,
    registerSpinePathAttachmentClass,
    registerSpineTransformConstraintClass,
    registerSpineBoundingBoxAttachmentClass,
    registerSpineClippingAttachmentClass,
    registerSpineDeformTimelineClass,
    registerSpineSkeletonBoundsClass,
    registerSpineTransformConstraintDataClass,
    registerSpineColorTimelineClass,
    registerSpinePathConstraintClass,
    registerSpineTransformConstraintTimelineClass,
    registerSpineBoneClass,
    registerSpineEventTimelineClass,
    registerSpineSkeletonClass,
    registerSpineTwoColorTimelineClass,
    registerSpineColorClass,
    registerSpineDrawOrderTimelineClass,
    registerSpineRegionAttachmentClass,
    registerSpineIkConstraintClass,
    registerSpineRotateTimelineClass,
    registerSpineSlotDataClass,
    registerSpineCacheModeAttachUtilClass,
    registerSpineSkinClass,
    registerSpineVertexEffectDelegateClass,
    registerSpineEventDataClass,
    registerSpineEventClass,
    registerSpinePathConstraintDataClass,
};

}  // namespace

// Walks the table once and hands the same namespace object to each registration. The answer is
// true on both paths, so a caller cannot tell from it whether the classes were registered.
bool registerSpineModule(se::Object* global) {
    se::Value holder;
    // The result is a bare pointer, while the holder passed by address stays in scope until the
    // function returns and so spans the whole loop below.
    se::Object* ns = kite::bindings::namespaceObject(global, "spine", &holder);
    // Without a namespace object there is nothing to define classes on, so no registration runs.
    if (ns == nullptr) return true;
    // The bool each registration answers is dropped, so one that answers false does not keep the
    // later entries from running.
    for (Registration registration : kRegistrations) registration(ns);
    return true;
}
