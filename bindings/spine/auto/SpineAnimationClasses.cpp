// Animations, the animation state, its data and its track entries.
#include "bindings/core/ClassBinding.h"
#include "bindings/spine/auto/SpineClassRegistrations.h"
#include "bindings/spine/manual/SpineConversions.h"
#include "bindings/spine/manual/SpineModule.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Timeline.h"
#include "spine/runtime/TrackEntry.h"

namespace {

namespace kb = kite::bindings;
using kb::Accepted;
using kb::CheckedValue;
using kb::SpineModule;
using namespace spine;

// A track index the state accepts: a negative number, or one past the state's bound,
// would make it grow its track list without end.
struct AsTrackIndex {
    // Writes out in both cases: the index when accepted, 0 when refused. The returned flag, not
    // the 0, tells a refusal from a real track 0.
    static bool from(const se::Value& v, size_t* out) {
        long value = 0;
        // The order of the tests matters: value is meaningful only after the conversion succeeded,
        // and the sign is tested before the cast to unsigned, which would turn -1 into the largest
        // unsigned long. The bound is inclusive, so MaxTrackIndex passes and MaxTrackIndex + 1
        // does not.
        const bool ok = seval_to_long(v, &value) && value >= 0 &&
                        static_cast<unsigned long>(value) <= AnimationState::MaxTrackIndex;
        *out = ok ? static_cast<size_t>(value) : 0;
        return ok;
    }
};

// The same inclusive bound as AsTrackIndex, for indexes that have already become size_t. No test
// for negatives is possible here: a -1 converted to size_t is the largest size_t and has to fail
// this upper bound instead.
bool acceptsTrack(size_t trackIndex) { return trackIndex <= AnimationState::MaxTrackIndex; }

// The object forms take undefined and null (so they never fall through to a name), and
// refuse them: a track entry needs its animation.
CheckedValue<TrackEntry*> setAnimationWithObject(AnimationState* state, size_t trackIndex, Animation* animation,
                                                 bool loop) {
    // Both refusals come before the state is touched, so a refused call leaves its tracks as they
    // were. The false in the second member marks the refusal; the null entry beside it carries no
    // meaning.
    if (animation == nullptr || !acceptsTrack(trackIndex)) return {nullptr, false};
    // Whatever the state returns goes back with true, so a null entry from here counts as an
    // answer and not as a refused argument.
    return {state->setAnimation(trackIndex, animation, loop), true};
}

CheckedValue<TrackEntry*> setAnimationByName(AnimationState* state, size_t trackIndex, const String& name, bool loop) {
    // Only the index is checked on this path; finding the animation by its name is left to the
    // state's own overload.
    if (!acceptsTrack(trackIndex)) return {nullptr, false};
    return {state->setAnimation(trackIndex, name, loop), true};
}

CheckedValue<TrackEntry*> addAnimationWithObject(AnimationState* state, size_t trackIndex, Animation* animation,
                                                 bool loop, double delay) {
    // The same two conditions as setAnimationWithObject. The delay is not checked and goes to the
    // state as script gave it.
    if (animation == nullptr || !acceptsTrack(trackIndex)) return {nullptr, false};
    return {state->addAnimation(trackIndex, animation, loop, delay), true};
}

CheckedValue<TrackEntry*> addAnimationByName(AnimationState* state, size_t trackIndex, const String& name, bool loop,
                                             double delay) {
    // The check is repeated in each of the four functions because their forms convert the index
    // with AsWrappedSize and not with AsTrackIndex. By the time it runs the form has been chosen,
    // so a bad index is refused here and cannot lead to another form being tried.
    if (!acceptsTrack(trackIndex)) return {nullptr, false};
    return {state->addAnimation(trackIndex, name, loop, delay), true};
}

Accepted setMixWithObjects(AnimationStateData* data, Animation* from, Animation* to, double duration) {
    // A mix needs both ends: one missing animation refuses the whole call, and no mix is stored
    // for the other.
    if (from == nullptr || to == nullptr) return {false};
    data->setMix(from, to, duration);
    return {true};
}

// Returns nothing, so unlike the object form it has no way to refuse; the names are resolved by
// the runtime's setMix. Being a plain function, it also gives the table an unambiguous address,
// since setMix is overloaded on animations and names.
void setMixByNames(AnimationStateData* data, const String& from, const String& to, double duration) {
    data->setMix(from, to, duration);
}

// Bound with neither constructor nor finalizer: script receives animations that native code owns,
// and dropping the script object does not free one.
constexpr auto kAnimation = kb::bindClass<SpineModule, Animation>("Animation", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("getTimelines", &Animation::getTimelines),
          kb::method("hasTimeline", &Animation::hasTimeline),
          kb::method("getName", &Animation::getName),
          kb::method("getDuration", &Animation::getDuration),
          kb::method("setDuration", &Animation::setDuration));

// Entries are made by the state, not by script, which gets them from setAnimation, addAnimation or
// getCurrent and reaches linked ones through getNext, getMixingFrom and getMixingTo. The rows
// point straight at the runtime's members, so no setter here has a range check of its own in this
// table.
constexpr auto kTrackEntry = kb::bindClass<SpineModule, TrackEntry>("TrackEntry", kb::noConstructor, kb::noFinalizer)
    .rows(kb::method("getNext", &TrackEntry::getNext),
          kb::method("getAttachmentThreshold", &TrackEntry::getAttachmentThreshold),
          kb::method("setTimeScale", &TrackEntry::setTimeScale),
          kb::method("getMixDuration", &TrackEntry::getMixDuration),
          kb::method("setAnimationEnd", &TrackEntry::setAnimationEnd),
          kb::method("setEventThreshold", &TrackEntry::setEventThreshold),
          kb::method("getMixingTo", &TrackEntry::getMixingTo),
          kb::method("setTrackEnd", &TrackEntry::setTrackEnd),
          kb::method("getMixBlend", &TrackEntry::getMixBlend),
          kb::method("getTrackEnd", &TrackEntry::getTrackEnd),
          kb::method("setDelay", &TrackEntry::setDelay),
          kb::method("getAnimationEnd", &TrackEntry::getAnimationEnd),
          kb::method("setAttachmentThreshold", &TrackEntry::setAttachmentThreshold),
          kb::method("setMixTime", &TrackEntry::setMixTime),
          kb::method("isComplete", &TrackEntry::isComplete),
          kb::method("getMixingFrom", &TrackEntry::getMixingFrom),
          kb::method("setAlpha", &TrackEntry::setAlpha),
          kb::method("getDrawOrderThreshold", &TrackEntry::getDrawOrderThreshold),
          kb::method("getMixTime", &TrackEntry::getMixTime),
          kb::method("setTrackTime", &TrackEntry::setTrackTime),
          kb::method("setMixDuration", &TrackEntry::setMixDuration),
          kb::method("resetRotationDirections", &TrackEntry::resetRotationDirections),
          kb::method("setHoldPrevious", &TrackEntry::setHoldPrevious),
          kb::method("getLoop", &TrackEntry::getLoop),
          kb::method("getTrackTime", &TrackEntry::getTrackTime),
          kb::method("getAnimationStart", &TrackEntry::getAnimationStart),
          kb::method("getAnimationLast", &TrackEntry::getAnimationLast),
          kb::method("setAnimationStart", &TrackEntry::setAnimationStart),
          kb::method("setLoop", &TrackEntry::setLoop),
          kb::method("getTrackIndex", &TrackEntry::getTrackIndex),
          kb::method("getTimeScale", &TrackEntry::getTimeScale),
          kb::method("getDelay", &TrackEntry::getDelay),
          kb::method("getAnimation", &TrackEntry::getAnimation),
          kb::method("getHoldPrevious", &TrackEntry::getHoldPrevious),
          kb::method("getAnimationTime", &TrackEntry::getAnimationTime),
          kb::method("getEventThreshold", &TrackEntry::getEventThreshold),
          kb::method("setDrawOrderThreshold", &TrackEntry::setDrawOrderThreshold),
          kb::method("setAnimationLast", &TrackEntry::setAnimationLast),
          kb::method("getAlpha", &TrackEntry::getAlpha),
          kb::method("setMixBlend", &TrackEntry::setMixBlend));

// The track index is bounded in two ways. setEmptyAnimation and addEmptyAnimation check it while
// converting, with AsTrackIndex; the setAnimation and addAnimation forms let it through as a size
// and check it with acceptsTrack in the function. A new row that can make the state grow its track
// list needs one of the two. Keep the object form ahead of the name form in both overload sets.
constexpr auto kAnimationState =
    kb::bindClass<SpineModule, AnimationState>("AnimationState", kb::noConstructor, kb::noFinalizer)
        .rows(kb::method("getData", &AnimationState::getData),
              kb::overloads("addAnimation", "addAnimation")
                  .of(kb::form(&addAnimationWithObject).args<kb::AsWrappedSize>(),
                      kb::form(&addAnimationByName).args<kb::AsWrappedSize>()),
              kb::method("setEmptyAnimations", &AnimationState::setEmptyAnimations),
              kb::method("getCurrent", &AnimationState::getCurrent).args<kb::AsWrappedSize>(),
              kb::method("enableQueue", &AnimationState::enableQueue),
              kb::method("clearTracks", &AnimationState::clearTracks),
              kb::method("update", &AnimationState::update),
              kb::method("disableQueue", &AnimationState::disableQueue),
              kb::method("setEmptyAnimation", &AnimationState::setEmptyAnimation).args<AsTrackIndex>(),
              kb::method("setTimeScale", &AnimationState::setTimeScale),
              kb::method("getTracks", &AnimationState::getTracks),
              kb::method("clearTrack", &AnimationState::clearTrack).args<kb::AsWrappedSize>(),
              kb::overloads("setAnimation", "setAnimation")
                  .of(kb::form(&setAnimationWithObject).args<kb::AsWrappedSize>(),
                      kb::form(&setAnimationByName).args<kb::AsWrappedSize>()),
              kb::method("addEmptyAnimation", &AnimationState::addEmptyAnimation).args<AsTrackIndex>(),
              kb::method("getTimeScale", &AnimationState::getTimeScale));

// getMix has a single form, so AsPresentObject can demand both animations during conversion.
// setMix has two, and its object form takes a null and refuses it in setMixWithObjects instead.
constexpr auto kAnimationStateData =
    kb::bindClass<SpineModule, AnimationStateData>("AnimationStateData", kb::noConstructor, kb::noFinalizer)
        .rows(kb::method("getMix", &AnimationStateData::getMix).args<kb::AsPresentObject, kb::AsPresentObject>(),
              kb::method("getDefaultMix", &AnimationStateData::getDefaultMix),
              kb::overloads("setMix", "setMix").of(kb::form(&setMixWithObjects), kb::form(&setMixByNames)),
              kb::method("setDefaultMix", &AnimationStateData::setDefaultMix),
              kb::method("getSkeletonData", &AnimationStateData::getSkeletonData));

}  // namespace

// The tables stay private to this file; these four functions are what the rest of the program can
// link to. Each passes its table as a template argument, so a new class needs a table and a
// function of its own.
bool registerSpineAnimationClass(se::Object* ns) { return kb::registerClass<kAnimation>(ns); }
bool registerSpineTrackEntryClass(se::Object* ns) { return kb::registerClass<kTrackEntry>(ns); }
bool registerSpineAnimationStateClass(se::Object* ns) { return kb::registerClass<kAnimationState>(ns); }
bool registerSpineAnimationStateDataClass(se::Object* ns) { return kb::registerClass<kAnimationStateData>(ns); }
