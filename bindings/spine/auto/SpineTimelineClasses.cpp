// The keyframe timelines of animations. Frame indexes are checked against the
// timeline's frames: the runtime's vectors have room for valid ones only.
#include <cstddef>
#include <type_traits>

#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/ColorTimeline.h"
#include "spine/runtime/CurveTimeline.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/IkConstraintTimeline.h"
#include "spine/runtime/PathConstraintMixTimeline.h"
#include "spine/runtime/PathConstraintPositionTimeline.h"
#include "spine/runtime/PathConstraintSpacingTimeline.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/ShearTimeline.h"
#include "spine/runtime/Timeline.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"
#include "spine/runtime/VertexAttachment.h"

namespace {

namespace kb = kite::bindings;
using kb::Accepted;
using kb::CheckedValue;
using kb::SpineModule;
using namespace spine;

// Whether index names one of the first `count` entries (a negative one names none).
template <typename Index>
bool indexBelow(Index index, size_t count) {
    // For an unsigned Index the sign test is dropped at compile time, where it could never be true
    // and would only draw a warning.
    if constexpr (std::is_signed<Index>::value) {
        // Settled before the cast below, which would turn -1 into the largest size_t.
        if (index < 0) return false;
    }
    // With a count of 3 the indexes 0, 1 and 2 pass and 3 does not; with a count of 0 nothing
    // passes.
    return static_cast<size_t>(index) < count;
}

// A member taking an index first, refused unless the index names a frame; Spare frames
// at the end have no entry (a curve timeline keeps one curve less than it has frames).
template <auto Fn, size_t Spare, typename F = decltype(Fn)>
struct AtIndex;
// Takes the member's type apart into result, class, index type and remaining parameters, so one
// template serves setters and getters of any length. The primary template is only declared: a
// const member, or one without a first parameter, matches nothing here and stops the build instead
// of going unchecked.
template <auto Fn, size_t Spare, typename R, typename C, typename Index, typename... A>
struct AtIndex<Fn, Spare, R (C::*)(Index, A...)> {
    using Answer = std::conditional_t<std::is_void<R>::value, Accepted, CheckedValue<R>>;
    // Static with the object as first parameter, so its address is an ordinary function pointer
    // that a method row can take, just like setEventFrame. The types in A are the member's own
    // parameter types, so a reference parameter stays a reference on its way through.
    static Answer call(C* self, Index index, A... args) {
        // Read on each call from the timeline itself, so the limit is that of the object being
        // called and not a fixed number.
        const size_t frames = self->getFrameCount();
        // The first test keeps the subtraction from wrapping: with 0 frames and Spare 1, frames -
        // Spare would be the largest size_t and let any index through. With 4 frames and Spare 1,
        // indexes 0 to 2 pass and 3 is refused. A refused call returns the empty answer without
        // touching the member.
        if (frames < Spare || !indexBelow(index, frames - Spare)) return Answer{};
        // A void member has no value to carry, so its answer is the bare Accepted flag; both
        // branches have to agree with the choice made in the Answer alias.
        if constexpr (std::is_void<R>::value) {
            (self->*Fn)(index, args...);
            // Says only that the index was good and the member ran.
            return Answer{true};
        } else {
            // Value first, then the flag, the same field order as in the empty answer returned for
            // a refusal.
            return Answer{(self->*Fn)(index, args...), true};
        }
    }
};
// For members that write a whole keyframe: each frame has an entry, so with 4 frames the indexes 0
// to 3 are valid.
template <auto Fn>
using AtFrame = AtIndex<Fn, 0>;
// For members that deal with the curve leading from one frame to the next. The last frame has no
// successor, so 4 frames give curves 0 to 2, and a timeline with a single frame refuses every
// index.
template <auto Fn>
using AtCurve = AtIndex<Fn, 1>;

// The timeline owns and frees its events: an event of another timeline (or none) would
// end up freed twice.
Accepted setEventFrame(EventTimeline* self, size_t frameIndex, Event* event) {
    // The null test and the index test come first as they are cheap, while contains walks the
    // whole event list. It compares pointers, so a different Event object with the same contents
    // is refused as well.
    if (event == nullptr || !indexBelow(frameIndex, self->getFrameCount()) || !self->getEvents().contains(event)) {
        return {false};
    }
    // No time is passed along: the runtime takes the frame's time from the event itself, another
    // reason why it cannot be null.
    self->setFrame(frameIndex, event);
    return {true};
}


// getPropertyId is virtual in the runtime. The derived tables below bind it as
// &Timeline::getPropertyId too, and the call still reaches the override of the actual timeline.
constexpr auto kTimeline = kb::bindClass<SpineModule, Timeline>("Timeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId));

// Derives straight from Timeline, without curves, so it binds its own getFrameCount, the one
// AtFrame consults for setFrame. setSlotIndex names a slot and not a frame, so it has no frame
// check and uses an argument converter instead.
constexpr auto kAttachmentTimeline = kb::bindClass<SpineModule, AttachmentTimeline, Timeline>("AttachmentTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getAttachmentNames", &AttachmentTimeline::getAttachmentNames),
          kb::method("setSlotIndex", &AttachmentTimeline::setSlotIndex).args<kb::AsCount>(),
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&AttachmentTimeline::setFrame>::call),
          kb::method("getSlotIndex", &AttachmentTimeline::getSlotIndex),
          kb::method("getFrameCount", &AttachmentTimeline::getFrameCount),
          kb::method("getFrames", &AttachmentTimeline::getFrames));

// Each member that takes an index goes through AtCurve, not AtFrame, because the index selects a
// curve. setCurve, setLinear and setStepped answer with Accepted, getCurvePercent and getCurveType
// with a checked value. The curve timelines below rely on this class's getFrameCount for their own
// setFrame checks.
constexpr auto kCurveTimeline = kb::bindClass<SpineModule, CurveTimeline, Timeline>("CurveTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setCurve", &AtCurve<&CurveTimeline::setCurve>::call),
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setLinear", &AtCurve<&CurveTimeline::setLinear>::call),
          kb::method("getFrameCount", &CurveTimeline::getFrameCount),
          kb::method("setStepped", &AtCurve<&CurveTimeline::setStepped>::call),
          kb::method("getCurvePercent", &AtCurve<&CurveTimeline::getCurvePercent>::call),
          kb::method("getCurveType", &AtCurve<&CurveTimeline::getCurveType>::call));

// A frame index is not a position in getFrames. That list is flat, with a time and four colour
// components per frame, so 3 frames make 15 numbers. Index 5 lies inside the list but names no
// frame, which is why the check uses getFrameCount and not the list's size.
constexpr auto kColorTimeline = kb::bindClass<SpineModule, ColorTimeline, CurveTimeline>("ColorTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setSlotIndex", &ColorTimeline::setSlotIndex).args<kb::AsCount>(),
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&ColorTimeline::setFrame>::call),
          kb::method("getSlotIndex", &ColorTimeline::getSlotIndex),
          kb::method("getFrames", &ColorTimeline::getFrames));

// Deformation belongs to one attachment in one slot, so the timeline is tied to both, and the two
// setters should be kept in step with each other.
constexpr auto kDeformTimeline = kb::bindClass<SpineModule, DeformTimeline, CurveTimeline>("DeformTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setSlotIndex", &DeformTimeline::setSlotIndex).args<kb::AsCount>(),
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("getSlotIndex", &DeformTimeline::getSlotIndex),
          kb::method("getAttachment", &DeformTimeline::getAttachment),
          kb::method("setAttachment", &DeformTimeline::setAttachment),
          kb::method("getFrames", &DeformTimeline::getFrames));

// Draw order changes in steps and is not blended between frames, so the base is Timeline and no
// curve methods apply. These rows only read.
constexpr auto kDrawOrderTimeline = kb::bindClass<SpineModule, DrawOrderTimeline, Timeline>("DrawOrderTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("getFrameCount", &DrawOrderTimeline::getFrameCount),
          kb::method("getFrames", &DrawOrderTimeline::getFrames));

// setFrame uses setEventFrame because an index check alone would not cover who owns the event. The
// events it accepts are those that getEvents lists.
constexpr auto kEventTimeline = kb::bindClass<SpineModule, EventTimeline, Timeline>("EventTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &setEventFrame),
          kb::method("getFrameCount", &EventTimeline::getFrameCount),
          kb::method("getFrames", &EventTimeline::getFrames),
          kb::method("getEvents", &EventTimeline::getEvents));

constexpr auto kIkConstraintTimeline = kb::bindClass<SpineModule, IkConstraintTimeline, CurveTimeline>("IkConstraintTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&IkConstraintTimeline::setFrame>::call));

constexpr auto kPathConstraintMixTimeline = kb::bindClass<SpineModule, PathConstraintMixTimeline, CurveTimeline>("PathConstraintMixTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId));

constexpr auto kPathConstraintPositionTimeline = kb::bindClass<SpineModule, PathConstraintPositionTimeline, CurveTimeline>("PathConstraintPositionTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&PathConstraintPositionTimeline::setFrame>::call));

// Derives from the position timeline and not directly from CurveTimeline, so the setFrame bound
// there, with its index check, is the one that fits this class too.
constexpr auto kPathConstraintSpacingTimeline = kb::bindClass<SpineModule, PathConstraintSpacingTimeline, PathConstraintPositionTimeline>("PathConstraintSpacingTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId));

// The flat getFrames list holds a time and an angle per frame: frame 2 starts at position 4.
constexpr auto kRotateTimeline = kb::bindClass<SpineModule, RotateTimeline, CurveTimeline>("RotateTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&RotateTimeline::setFrame>::call),
          kb::method("getFrames", &RotateTimeline::getFrames),
          kb::method("setBoneIndex", &RotateTimeline::setBoneIndex).args<kb::AsCount>(),
          kb::method("getBoneIndex", &RotateTimeline::getBoneIndex));

constexpr auto kTranslateTimeline = kb::bindClass<SpineModule, TranslateTimeline, CurveTimeline>("TranslateTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&TranslateTimeline::setFrame>::call));

// Scale and shear store an x and a y per frame just as translation does, so both build on
// TranslateTimeline and its setFrame. What sets them apart for a caller is the property id.
constexpr auto kScaleTimeline = kb::bindClass<SpineModule, ScaleTimeline, TranslateTimeline>("ScaleTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId));

constexpr auto kShearTimeline = kb::bindClass<SpineModule, ShearTimeline, TranslateTimeline>("ShearTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId));

constexpr auto kTransformConstraintTimeline = kb::bindClass<SpineModule, TransformConstraintTimeline, CurveTimeline>("TransformConstraintTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&TransformConstraintTimeline::setFrame>::call));

// setFrame carries a time, four components of the light colour and three of the dark one after the
// index; AtFrame forwards them all without a wrapper written for this length.
constexpr auto kTwoColorTimeline = kb::bindClass<SpineModule, TwoColorTimeline, CurveTimeline>("TwoColorTimeline", kb::noConstructor, kb::noFinalizer)
    .rows(
          kb::method("setSlotIndex", &TwoColorTimeline::setSlotIndex).args<kb::AsCount>(),
          kb::method("getPropertyId", &Timeline::getPropertyId),
          kb::method("setFrame", &AtFrame<&TwoColorTimeline::setFrame>::call),
          kb::method("getSlotIndex", &TwoColorTimeline::getSlotIndex));

}  // namespace

// Each function pairs one table with one exported name. A new timeline needs both, and a table
// paired with the wrong name would still compile, since all these functions have the same
// signature.
bool registerSpineTimelineClass(se::Object* ns) { return kb::registerClass<kTimeline>(ns); }
bool registerSpineAttachmentTimelineClass(se::Object* ns) { return kb::registerClass<kAttachmentTimeline>(ns); }
bool registerSpineCurveTimelineClass(se::Object* ns) { return kb::registerClass<kCurveTimeline>(ns); }
bool registerSpineColorTimelineClass(se::Object* ns) { return kb::registerClass<kColorTimeline>(ns); }
bool registerSpineDeformTimelineClass(se::Object* ns) { return kb::registerClass<kDeformTimeline>(ns); }
bool registerSpineDrawOrderTimelineClass(se::Object* ns) { return kb::registerClass<kDrawOrderTimeline>(ns); }
bool registerSpineEventTimelineClass(se::Object* ns) { return kb::registerClass<kEventTimeline>(ns); }
bool registerSpineIkConstraintTimelineClass(se::Object* ns) { return kb::registerClass<kIkConstraintTimeline>(ns); }
bool registerSpinePathConstraintMixTimelineClass(se::Object* ns) { return kb::registerClass<kPathConstraintMixTimeline>(ns); }
bool registerSpinePathConstraintPositionTimelineClass(se::Object* ns) { return kb::registerClass<kPathConstraintPositionTimeline>(ns); }
bool registerSpinePathConstraintSpacingTimelineClass(se::Object* ns) { return kb::registerClass<kPathConstraintSpacingTimeline>(ns); }
bool registerSpineRotateTimelineClass(se::Object* ns) { return kb::registerClass<kRotateTimeline>(ns); }
bool registerSpineTranslateTimelineClass(se::Object* ns) { return kb::registerClass<kTranslateTimeline>(ns); }
bool registerSpineScaleTimelineClass(se::Object* ns) { return kb::registerClass<kScaleTimeline>(ns); }
bool registerSpineShearTimelineClass(se::Object* ns) { return kb::registerClass<kShearTimeline>(ns); }
bool registerSpineTransformConstraintTimelineClass(se::Object* ns) { return kb::registerClass<kTransformConstraintTimeline>(ns); }
bool registerSpineTwoColorTimelineClass(se::Object* ns) { return kb::registerClass<kTwoColorTimeline>(ns); }
