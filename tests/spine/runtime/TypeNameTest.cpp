/*
 * Compares the names typeid gives for the runtime's classes with fixed strings, first for the
 * types themselves in a table, then for objects reached through base pointers. The strings are in
 * the mangled form of the Itanium C++ ABI, which GCC and Clang use on Linux: an N, each part of
 * the qualified name with its length in front, and an E. Renaming a class, moving it to another
 * namespace or building for an ABI that names types differently therefore makes a check fail.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/ColorTimeline.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/IkConstraintTimeline.h"
#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/PathConstraintMixTimeline.h"
#include "spine/runtime/PathConstraintPositionTimeline.h"
#include "spine/runtime/PathConstraintSpacingTimeline.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/Polygon.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/ShearTimeline.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonBounds.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/SwirlVertexEffect.h"
#include "spine/runtime/TrackEntry.h"
#include "spine/runtime/TransformConstraint.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"
#include "spine/runtime/Updatable.h"
#include "spine/runtime/VertexAttachment.h"
#include "spine/runtime/VertexEffect.h"

namespace {

using namespace spine;

// Pairs an expected name with the type that must produce it. The type is held by reference because
// type_info cannot be copied; the object behind it lives until the program ends, so the reference
// stays valid.
struct TypeNameCase {
    const char* name;
    const std::type_info& type;
};

// The script side finds a runtime object's class by these names: they must stay exactly
// these, one per class of the runtime that script sees.
TEST(TypeName, RuntimeClassesHaveTheRegistryNames) {
    // To work out a row, take spine::Slot: N, then 5spine, then 4Slot, then E, which gives
    // N5spine4SlotE. The numbers are letter counts, so a class renamed to another length needs a
    // new number too; IkConstraintTimeline, for one, has 20 letters. Using typeid on a type needs
    // no object, so no class has to be constructed here.
    const TypeNameCase cases[] = {
        {"N5spine4SlotE", typeid(Slot)},
        {"N5spine14ConstraintDataE", typeid(ConstraintData)},
        {"N5spine7PolygonE", typeid(Polygon)},
        {"N5spine10AttachmentE", typeid(Attachment)},
        {"N5spine16VertexAttachmentE", typeid(VertexAttachment)},
        {"N5spine12VertexEffectE", typeid(VertexEffect)},
        {"N5spine18JitterVertexEffectE", typeid(JitterVertexEffect)},
        {"N5spine8TimelineE", typeid(Timeline)},
        {"N5spine13CurveTimelineE", typeid(CurveTimeline)},
        {"N5spine20IkConstraintTimelineE", typeid(IkConstraintTimeline)},
        {"N5spine9AnimationE", typeid(Animation)},
        {"N5spine14MeshAttachmentE", typeid(MeshAttachment)},
        {"N5spine17TranslateTimelineE", typeid(TranslateTimeline)},
        {"N5spine13ShearTimelineE", typeid(ShearTimeline)},
        {"N5spine18AttachmentTimelineE", typeid(AttachmentTimeline)},
        {"N5spine25PathConstraintMixTimelineE", typeid(PathConstraintMixTimeline)},
        {"N5spine30PathConstraintPositionTimelineE", typeid(PathConstraintPositionTimeline)},
        {"N5spine29PathConstraintSpacingTimelineE", typeid(PathConstraintSpacingTimeline)},
        {"N5spine16IkConstraintDataE", typeid(IkConstraintData)},
        {"N5spine17SwirlVertexEffectE", typeid(SwirlVertexEffect)},
        {"N5spine18AnimationStateDataE", typeid(AnimationStateData)},
        {"N5spine15PointAttachmentE", typeid(PointAttachment)},
        {"N5spine14AnimationStateE", typeid(AnimationState)},
        {"N5spine10TrackEntryE", typeid(TrackEntry)},
        {"N5spine8BoneDataE", typeid(BoneData)},
        {"N5spine13ScaleTimelineE", typeid(ScaleTimeline)},
        {"N5spine12SkeletonDataE", typeid(SkeletonData)},
        {"N5spine14PathAttachmentE", typeid(PathAttachment)},
        {"N5spine19TransformConstraintE", typeid(TransformConstraint)},
        {"N5spine21BoundingBoxAttachmentE", typeid(BoundingBoxAttachment)},
        {"N5spine18ClippingAttachmentE", typeid(ClippingAttachment)},
        {"N5spine14DeformTimelineE", typeid(DeformTimeline)},
        {"N5spine14SkeletonBoundsE", typeid(SkeletonBounds)},
        {"N5spine23TransformConstraintDataE", typeid(TransformConstraintData)},
        {"N5spine13ColorTimelineE", typeid(ColorTimeline)},
        {"N5spine14PathConstraintE", typeid(PathConstraint)},
        {"N5spine27TransformConstraintTimelineE", typeid(TransformConstraintTimeline)},
        {"N5spine4BoneE", typeid(Bone)},
        {"N5spine13EventTimelineE", typeid(EventTimeline)},
        {"N5spine8SkeletonE", typeid(Skeleton)},
        {"N5spine16TwoColorTimelineE", typeid(TwoColorTimeline)},
        {"N5spine5ColorE", typeid(Color)},
        {"N5spine17DrawOrderTimelineE", typeid(DrawOrderTimeline)},
        {"N5spine16RegionAttachmentE", typeid(RegionAttachment)},
        {"N5spine12IkConstraintE", typeid(IkConstraint)},
        {"N5spine14RotateTimelineE", typeid(RotateTimeline)},
        {"N5spine8SlotDataE", typeid(SlotData)},
        {"N5spine4SkinE", typeid(Skin)},
        {"N5spine9EventDataE", typeid(EventData)},
        {"N5spine5EventE", typeid(Event)},
        {"N5spine18PathConstraintDataE", typeid(PathConstraintData)},
    };
    // The loop below can only check rows that are present, so the row count is fixed as well: a
    // row lost by accident is noticed here, and adding one on purpose means raising this number.
    EXPECT_EQ(51u, sizeof(cases) / sizeof(cases[0]));
    // EXPECT_STREQ compares the characters. EXPECT_EQ on two char pointers would compare their
    // addresses and fail even for equal names.
    for (const TypeNameCase& c : cases) EXPECT_STREQ(c.name, c.type.name());
}

// Through a base pointer the most-derived class is found, which needs the classes to be
// polymorphic all the way up.
TEST(TypeName, BasePointersNameTheMostDerivedClass) {
    RegionAttachment region("r");
    MeshAttachment mesh("m");
    ScaleTimeline scale(2);
    PathConstraintSpacingTimeline spacing(2);
    IkConstraintData ik("ik");
    // From here on the static types are bases, and the derived class is known only to the object.
    // Applied to a dereferenced pointer, typeid looks up the object's own class only if the
    // pointer's class has a virtual function. Without one, the first check below would see
    // N5spine10AttachmentE in place of the region's name.
    Attachment* attachment = &region;
    VertexAttachment* vertices = &mesh;
    Timeline* timeline = &scale;
    CurveTimeline* curve = &spacing;
    ConstraintData* constraint = &ik;
    EXPECT_STREQ("N5spine16RegionAttachmentE", typeid(*attachment).name());
    EXPECT_STREQ("N5spine14MeshAttachmentE", typeid(*vertices).name());
    EXPECT_STREQ("N5spine13ScaleTimelineE", typeid(*timeline).name());
    EXPECT_STREQ("N5spine29PathConstraintSpacingTimelineE", typeid(*curve).name());
    EXPECT_STREQ("N5spine16IkConstraintDataE", typeid(*constraint).name());
    // Another base of the mesh, which may sit at an offset inside it. A dynamic_cast to void*
    // yields the start of the complete object, so the result must equal the address of the mesh
    // whatever that offset is. The cast compiles only while HasRendererObject is polymorphic.
    HasRendererObject* rendered = &mesh;
    EXPECT_EQ(static_cast<void*>(&mesh), dynamic_cast<void*>(rendered));
}

}  // namespace
