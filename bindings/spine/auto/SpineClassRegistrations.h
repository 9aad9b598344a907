#pragma once

// One registration per script class of the `spine` namespace; each takes the namespace
// object and registers its class there (parents first: a child's registration reads the
// prototype its parent's registration kept).

namespace se {
class Object;
}

#define KITE_SPINE_CLASSES(X)                                                                                    \
    X(Animation) X(TrackEntry) X(AnimationState) X(AnimationStateData) X(Bone) X(BoneData) X(Attachment)         \
    X(VertexAttachment) X(BoundingBoxAttachment) X(ClippingAttachment) X(MeshAttachment) X(PathAttachment)       \
    X(PointAttachment) X(RegionAttachment) X(Event) X(EventData) X(Color) X(ConstraintData) X(IkConstraint)      \
    X(IkConstraintData) X(PathConstraint) X(PathConstraintData) X(Timeline) X(AttachmentTimeline)               \
    X(CurveTimeline) X(ColorTimeline) X(DeformTimeline) X(DrawOrderTimeline) X(EventTimeline)                   \
    X(IkConstraintTimeline) X(PathConstraintMixTimeline) X(PathConstraintPositionTimeline)                       \
    X(PathConstraintSpacingTimeline) X(RotateTimeline) X(TranslateTimeline) X(ScaleTimeline) X(ShearTimeline)    \
    X(Skeleton) X(SkeletonBounds) X(Polygon) X(SkeletonData) X(Skin) X(Slot) X(SlotData) X(TransformConstraint)  \
    X(TransformConstraintData) X(TransformConstraintTimeline) X(TwoColorTimeline) X(VertexEffect)               \
    X(JitterVertexEffect) X(SwirlVertexEffect)

#define KITE_SPINE_DECLARE_REGISTRATION(Name) bool registerSpine##Name##Class(se::Object* spineNamespace);
KITE_SPINE_CLASSES(KITE_SPINE_DECLARE_REGISTRATION)
#undef KITE_SPINE_DECLARE_REGISTRATION

// The engine-side classes (renderers, cache animation, managers, attach utilities, effect
// delegate); "SkeletonRenderer" registers under the script name "Skeleton".
#define KITE_SPINE_ENGINE_CLASSES(X)                                                                   \
    X(SkeletonRenderer) X(SkeletonAnimation) X(SkeletonCacheAnimation) X(SkeletonDataMgr)               \
    X(SkeletonCacheMgr) X(AttachUtilBase) X(RealTimeAttachUtil) X(CacheModeAttachUtil)                  \
    X(VertexEffectDelegate)

#define KITE_SPINE_DECLARE_REGISTRATION(Name) bool registerSpine##Name##Class(se::Object* spineNamespace);
KITE_SPINE_ENGINE_CLASSES(KITE_SPINE_DECLARE_REGISTRATION)
#undef KITE_SPINE_DECLARE_REGISTRATION
