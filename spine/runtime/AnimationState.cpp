/*
 * Plays animations on tracks and poses a skeleton with them. update() steps the clocks, moves
 * tracks on to queued entries and retires finished mixes; apply() then poses the skeleton from the
 * lowest track up, entries mixing out before the one mixing in, and records the times the next
 * update() takes over. A track's current entry links to queued ones through _next and to those
 * mixing out through _mixingFrom, with _mixingTo pointing back. Reports to listeners collect in
 * _queue until it is drained. When _animationsChanged is set, apply() first works out again how
 * each timeline mixes.
 */
#include "spine/runtime/AnimationState.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/Log.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/Prefetch.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TimelineType.h"
#include "spine/runtime/TranslateTimeline.h"

namespace spine {

// One object shared by every state, made on the first call and not deleted here. It has no
// timelines and a duration of 0, so an entry playing it poses nothing and only lets the entry
// before it mix out. Changing it would change it for all states.
Animation* AnimationState::getEmptyAnimation() {
    static Vector<Timeline*> noTimelines;
    static Animation* empty = new (__FILE__, __LINE__) Animation(String("<empty>"), noTimelines, 0);
    return empty;
}

AnimationState::AnimationState(AnimationStateData* data)
    : _data(data), _queue(*this), _animationsChanged(false), _listener(nullptr), _timeScale(1), _unkeyedState(0) {}

// Entries die with the state, through the extension, without reports to listeners: those
// on the tracks with their mixing and queued chains, the pooled ones, and those that ended
// while the queue was held (script can hold it) and never reached the pool.
AnimationState::~AnimationState() {
    // Entries are gathered first and deleted last, because the walks read links inside them. Only
    // the track entry's own _next is followed: an entry mixed from may still point through _next
    // at the entry that took its place, which would then be listed twice.
    Vector<TrackEntry*> doomed;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* entry = _tracks[i];
        if (!entry) continue;
        for (TrackEntry* from = entry->_mixingFrom; from; from = from->_mixingFrom) doomed.add(from);
        for (TrackEntry* next = entry->_next; next; next = next->_next) doomed.add(next);
        doomed.add(entry);
    }
    _queue.collectRetiring(doomed);
    // An entry may be held by the pool and by a list gathered above; the check keeps it from being
    // deleted twice.
    for (size_t i = 0; i < _pool.size(); ++i) {
        if (!doomed.contains(_pool[i])) doomed.add(_pool[i]);
    }
    for (size_t i = 0; i < doomed.size(); ++i) delete doomed[i];
}

// An entry pooled twice would later be handed out for two tracks at once, hence the check. It is
// reset before it goes in, so newTrackEntry() fills in only the fields that differ from a fresh
// entry.
void AnimationState::returnToPool(TrackEntry* entry) {
    if (_pool.contains(entry)) return;
    entry->reset();
    _pool.add(entry);
}

// Guards expandToIndex(), which fills the list with nulls up to the index asked for. A negative
// index from a caller arrives as a huge size_t and is refused here; the signed cast lets the log
// show it as -1 again.
bool AnimationState::acceptsTrack(size_t trackIndex, const char* operation) {
    if (trackIndex <= MaxTrackIndex) return true;
    kite::log("spine: %s refused: track index %lld is out of range 0 to %zu", operation, (long long)trackIndex,
              MaxTrackIndex);
    return false;
}

// Stage 0 asks for the array of entry pointers, any other stage for the entries themselves. The
// second reads the array to find them, so it gains most when stage 0 ran some time before.
void AnimationState::prefetchTracks(int stage) const {
    if (stage == 0) {
        prefetchBytes(_tracks.buffer(), _tracks.size() * sizeof(TrackEntry*));
        return;
    }
    for (size_t i = 0; i < _tracks.size(); ++i) prefetchObject(_tracks[i]);
}

void AnimationState::update(float delta) {
    delta *= _timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current) continue;
        // The times reached by the last apply() become the "last" times only now, so several
        // apply() calls without an update() between them cover the same span.
        current->_animationLast = current->_nextAnimationLast;
        current->_trackLast = current->_nextTrackLast;
        double currentDelta = (double)delta * current->_timeScale;
        if (current->_delay > 0) {
            current->_delay -= currentDelta;
            if (current->_delay > 0) continue;
            // What is left of the step after the delay runs out still counts: with a delay of 0.1
            // and a step of 0.25 the delay falls to -0.15, and the entry moves on by 0.15.
            currentDelta = -current->_delay;
            current->_delay = 0;
        }
        TrackEntry* next = current->_next;
        if (next) {
            // Past the next entry's delay the track moves to it, keeping the time left over.
            double nextTime = current->_trackLast - next->_delay;
            if (nextTime >= 0) {
                next->_delay = 0;
                // The leftover is in the current entry's track time, so dividing by its time scale
                // brings it back to the state's time before the next entry's scale applies. With
                // both scales 1, a last time of 1.05, a delay of 1 and a delta of 0.1, the next
                // entry starts at 0.15. A time scale of 0 would divide by zero, so nothing is
                // added then.
                next->_trackTime +=
                    current->_timeScale == 0 ? 0 : (nextTime / current->_timeScale + delta) * next->_timeScale;
                current->_trackTime += currentDelta;
                setCurrent(i, next, true);
                // setCurrent() has just set the new entry's mix time to 0. This frame's step is
                // added here, down the chain, since the `continue` skips updateMixingFrom() for
                // the track.
                while (next->_mixingFrom) {
                    next->_mixTime += delta;
                    next = next->_mixingFrom;
                }
                continue;
            }
        } else if (current->_trackLast >= current->_trackEnd && !current->_mixingFrom) {
            _tracks[i] = nullptr;
            _queue.end(current);
            disposeNext(current);
            continue;
        }
        if (current->_mixingFrom && updateMixingFrom(current, delta)) {
            // Every entry mixed from has finished mixing out.
            TrackEntry* from = current->_mixingFrom;
            current->_mixingFrom = nullptr;
            if (from) from->_mixingTo = nullptr;
            // The walk reads _mixingFrom after the end was queued, so an entry must stay intact
            // until the queue is drained. The same holds for clearTrack() and setAnimation().
            while (from) {
                _queue.end(from);
                from = from->_mixingFrom;
            }
        }
        current->_trackTime += currentDelta;
    }
    _queue.drain();
}

// Steps the chain of entries mixing out, the oldest first, and returns true once every mix in it
// has run its time. The entry `to` itself is stepped by the caller; here only its mix time moves.
bool AnimationState::updateMixingFrom(TrackEntry* to, float delta) {
    TrackEntry* from = to->_mixingFrom;
    if (!from) return true;
    bool finished = updateMixingFrom(from, delta);
    from->_animationLast = from->_nextAnimationLast;
    from->_trackLast = from->_nextTrackLast;
    // The entry mixed from must have been applied at least once.
    if (to->_mixTime > 0 && to->_mixTime >= to->_mixDuration) {
        // Done only when nothing of it shows any more, unless the mix is a single frame.
        if (from->_totalAlpha == 0 || to->_mixDuration == 0) {
            // Takes `from` out of the middle of the chain, so `to` now mixes straight from the
            // entry before it. The interrupt alpha of `to` had been scaled by how far the mix into
            // `from` had come; with that mix gone, it takes over the value `from` had.
            to->_mixingFrom = from->_mixingFrom;
            if (from->_mixingFrom) from->_mixingFrom->_mixingTo = to;
            to->_interruptAlpha = from->_interruptAlpha;
            _queue.end(from);
        }
        // `from` may still be linked here if it had alpha left. If the older mixes are finished
        // too, true goes up to update(), which ends whatever remains of the chain in one go.
        return finished;
    }
    from->_trackTime += delta * from->_timeScale;
    to->_mixTime += delta;
    return false;
}

bool AnimationState::apply(Skeleton& skeleton) {
    // Modes are worked out here and not where an animation is set, so several changes between two
    // frames cost one pass.
    if (_animationsChanged) animationsChanged();
    bool applied = false;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current || current->_delay > 0) continue;
        applied = true;
        // The lowest track has nothing beneath it to blend with, so its own mix blend is not used.
        MixBlend blend = i == 0 ? MixBlend_First : current->_mixBlend;
        float mix = (float)current->_alpha;
        if (current->_mixingFrom) {
            // Poses the entries mixing out before this one, so that this entry's timelines blend
            // over their result, and returns how far the mix has come.
            mix *= applyMixingFrom(current, skeleton, blend);
        } else if (current->_trackTime >= current->_trackEnd && !current->_next) {
            mix = 0;
        }
        double exactTime = current->getAnimationTimeExact();
        float animationLast = MathUtil::floatBelow(current->_animationLast), animationTime = MathUtil::floatBelow(exactTime);
        Vector<Timeline*>& timelines = current->_animation->getTimelines();
        size_t timelineCount = timelines.size();
        // Here neither timeline modes nor remembered rotation directions are needed: the lowest
        // track at full alpha replaces what it keys, and an additive one adds to what is there.
        if ((i == 0 && mix == 1) || blend == MixBlend_Add) {
            using Unmixed = void (AnimationState::*)(Vector<Timeline*>&, Skeleton&, float, float, double, float, MixBlend);
            // Indexed by the blend's value, so the order must follow the MixBlend enumeration. A
            // value outside the table, a negative one included, takes the <-1> form, which reads
            // the blend at run time.
            static const Unmixed byBlend[] = {&AnimationState::applyUnmixed<MixBlend_Setup>,
                                              &AnimationState::applyUnmixed<MixBlend_First>,
                                              &AnimationState::applyUnmixed<MixBlend_Replace>,
                                              &AnimationState::applyUnmixed<MixBlend_Add>};
            Unmixed unmixed = (unsigned)blend <= MixBlend_Add ? byBlend[blend] : &AnimationState::applyUnmixed<-1>;
            (this->*unmixed)(timelines, skeleton, animationLast, animationTime, exactTime, mix, blend);
        } else {
            Vector<int>& timelineMode = current->_timelineMode;
            // An empty list marks the first frame of a mix; setCurrent() empties it when the entry
            // starts mixing out, so directions are chosen anew. Each timeline has two floats: the
            // total rotation, then the last difference.
            bool firstFrame = current->_timelinesRotation.size() == 0;
            if (firstFrame) current->_timelinesRotation.setSize(timelineCount << 1, 0);
            Vector<float>& timelinesRotation = current->_timelinesRotation;
            for (size_t ii = 0; ii < timelineCount; ++ii) {
                Timeline* timeline = timelines[ii];
                // A timeline that is not the first to key its property blends over what earlier
                // entries left; the others start from the set-up pose, so nothing of the last
                // frame leaks in. A timeline without a mode counts as first.
                MixBlend timelineBlend =
                    ii < timelineMode.size() && timelineMode[ii] == Subsequent ? blend : MixBlend_Setup;
                if (timeline->getStateRule() == Timeline::StateRule_Rotate) {
                    applyRotateTimeline(static_cast<RotateTimeline*>(timeline), skeleton, exactTime, mix, timelineBlend,
                                        timelinesRotation, ii << 1, firstFrame);
                } else if (timeline->getStateRule() == Timeline::StateRule_Attachment) {
                    applyAttachmentTimeline(static_cast<AttachmentTimeline*>(timeline), skeleton, animationTime, blend, true);
                } else {
                    applyTimeline(timeline, skeleton, animationLast, animationTime, exactTime, &_events, mix, timelineBlend,
                                  MixDirection_In);
                }
            }
        }
        // The timelines have just filled _events, which all tracks share. It is sorted into the
        // queue with this entry's times and emptied, or the next track would report these events
        // as its own.
        queueEvents(current, exactTime);
        _events.clear();
        // From here _nextTrackLast holds a real track time instead of the -1 by which
        // setAnimation() knows an entry that was never applied.
        current->_nextAnimationLast = exactTime;
        current->_nextTrackLast = current->_trackTime;
    }
    // Slots whose attachment only an animation mixing out (or no key yet) touched go back
    // to their set-up attachment.
    // Slots hold only states they were given, so none is in one above every state given.
    int setupState = _unkeyedState + Setup;
    Vector<Slot*>& slots = skeleton.getSlots();
    size_t slotCount = setupState <= skeleton.getAttachmentStateCeiling() ? slots.size() : 0;
    for (size_t i = 0; i < slotCount; ++i) {
        Slot* slot = slots[i];
        if (slot->getAttachmentState() == setupState) {
            const String& name = slot->getData().getAttachmentName();
            slot->setAttachment(name.isEmpty() ? nullptr : skeleton.getAttachment(slot->getData().getIndex(), name));
        }
    }
    // Marks on slots are not cleared; raising the base makes them old instead. That holds as long
    // as Setup and Current are above 0 and no more than 2, the size of this step.
    _unkeyedState += 2;
    _queue.drain();
    return applied;
}

// With Fixed at 0 or more the blend is a constant in each copy, and the `blend` argument is
// ignored. The commonest timeline kinds are posed directly on the bones; the rest go through the
// attachment path, which marks slots, or through applyTimeline(), which collects events.
template <int Fixed>
void AnimationState::applyUnmixed(Vector<Timeline*>& timelines, Skeleton& skeleton, float animationLast,
                                  float animationTime, double exactTime, float alpha, MixBlend blend) {
    const MixBlend Blend = Fixed >= 0 ? (MixBlend)Fixed : blend;
    // Read once: the timelines' stores to bones would make the compiler read them again for
    // each timeline. Neither list changes while a track is applied.
    Timeline* const* list = timelines.buffer();
    const BoneRun bones = skeleton.getBoneRun();
    for (size_t i = 0, n = timelines.size(); i < n; ++i) {
        Timeline* timeline = list[i];
        switch (timeline->getDirectKind()) {
            case Timeline::Direct_Rotate:
                static_cast<RotateTimeline*>(timeline)->pose(bones, exactTime, alpha, Blend);
                break;
            case Timeline::Direct_TranslateLinear:
                static_cast<TranslateTimeline*>(timeline)->pose<true>(bones, animationTime, exactTime, alpha, Blend);
                break;
            case Timeline::Direct_Translate:
                static_cast<TranslateTimeline*>(timeline)->pose(bones, animationTime, exactTime, alpha, Blend);
                break;
            default:
                if (timeline->getStateRule() == Timeline::StateRule_Attachment) {
                    applyAttachmentTimeline(static_cast<AttachmentTimeline*>(timeline), skeleton, animationTime, Blend,
                                            true);
                } else {
                    applyTimeline(timeline, skeleton, animationLast, animationTime, exactTime, &_events, alpha, Blend,
                                  MixDirection_In);
                }
                break;
        }
    }
}

// Scale and translate timelines are called by their own type, with the exact time. Everything else
// goes through the timeline's applyExact(), the one path here that is given the event list, so a
// null `events` matters to those timelines alone.
void AnimationState::applyTimeline(Timeline* timeline, Skeleton& skeleton, float animationLast, float animationTime,
                                   double exactTime, Vector<Event*>* events, float alpha, MixBlend blend,
                                   MixDirection direction) {
    if (timeline->getStateRule() == Timeline::StateRule_Scale)
        static_cast<ScaleTimeline*>(timeline)->applyAt(skeleton, exactTime, alpha, blend, direction);
    else if (timeline->getDirectKind() == Timeline::Direct_Translate)
        static_cast<TranslateTimeline*>(timeline)->pose(skeleton, animationTime, exactTime, alpha, blend);
    else
        timeline->applyExact(skeleton, animationLast, animationTime, exactTime, events, alpha, blend, direction);
}

// Poses every entry mixing out beneath `to` and returns how far the mix into `to` has come, from 0
// to 1; the caller scales its own alpha by it. Requires to->_mixingFrom to be set.
float AnimationState::applyMixingFrom(TrackEntry* to, Skeleton& skeleton, MixBlend blend) {
    TrackEntry* from = to->_mixingFrom;
    // The oldest entry is posed first and newer ones over it. Its result is dropped: how far an
    // interrupted mix had come is already in _interruptAlpha.
    if (from->_mixingFrom) applyMixingFrom(from, skeleton, blend);
    float mix;
    if (to->_mixDuration == 0) {
        mix = 1;
        // Without a mix duration the old entry gives way within one frame, so its properties go to
        // the set-up pose and not partway from the current one.
        if (blend == MixBlend_First) blend = MixBlend_Setup;
    } else {
        mix = (float)(to->_mixTime / to->_mixDuration);
        if (mix > 1) mix = 1;
        if (blend != MixBlend_First) blend = from->_mixBlend;
    }
    // Thresholds compare with the mix, so a threshold of 0 drops these from the moment the entry
    // starts mixing out, and one above 1 keeps them throughout.
    Vector<Event*>* events = mix < from->_eventThreshold ? &_events : nullptr;
    bool attachments = mix < from->_attachmentThreshold, drawOrder = mix < from->_drawOrderThreshold;
    double exactTime = from->getAnimationTimeExact();
    float animationLast = MathUtil::floatBelow(from->_animationLast), animationTime = MathUtil::floatBelow(exactTime);
    Vector<Timeline*>& timelines = from->_animation->getTimelines();
    size_t timelineCount = timelines.size();
    // Held timelines keep alphaHold for the whole mix, others fade with alphaMix. With an alpha of
    // 1, an interrupt alpha of 0.5 and a mix of 0.25, alphaHold is 0.5 and alphaMix 0.375.
    float alphaHold = (float)(from->_alpha * to->_interruptAlpha), alphaMix = alphaHold * (1 - mix);
    if (blend == MixBlend_Add) {
        for (size_t i = 0; i < timelineCount; ++i)
            applyTimeline(timelines[i], skeleton, animationLast, animationTime, exactTime, events, alphaMix, blend,
                          MixDirection_Out);
    } else {
        Vector<int>& timelineMode = from->_timelineMode;
        Vector<TrackEntry*>& timelineHoldMix = from->_timelineHoldMix;
        bool firstFrame = from->_timelinesRotation.size() == 0;
        if (firstFrame) from->_timelinesRotation.setSize(timelineCount << 1, 0);
        Vector<float>& timelinesRotation = from->_timelinesRotation;
        // Summed anew on each pass. updateMixingFrom() reads it to see whether the entry still
        // contributes: held timelines keep it above 0 even after the mix time has run out.
        from->_totalAlpha = 0;
        for (size_t i = 0; i < timelineCount; ++i) {
            Timeline* timeline = timelines[i];
            MixDirection direction = MixDirection_Out;
            MixBlend timelineBlend;
            float alpha;
            int mode = i < timelineMode.size() ? timelineMode[i] : Subsequent;
            switch (mode) {
                case Subsequent:
                    if (!drawOrder && dynamic_cast<DrawOrderTimeline*>(timeline)) continue;
                    timelineBlend = blend;
                    alpha = alphaMix;
                    break;
                case First:
                    timelineBlend = MixBlend_Setup;
                    alpha = alphaMix;
                    break;
                case HoldSubsequent:
                    timelineBlend = blend;
                    alpha = alphaHold;
                    break;
                case HoldFirst:
                    timelineBlend = MixBlend_Setup;
                    alpha = alphaHold;
                    break;
                // HoldMix: held in full until the entry in timelineHoldMix, the first later one
                // that does not key this property, starts mixing in, and then fading with that
                // mix. With that mix at 0.05 of 0.2, alpha is 0.75 of alphaHold. No such entry, or
                // one without a mix duration, gives 0.
                default: {
                    timelineBlend = MixBlend_Setup;
                    TrackEntry* holdMix = i < timelineHoldMix.size() ? timelineHoldMix[i] : nullptr;
                    float held = holdMix && holdMix->_mixDuration > 0 ? (float)(holdMix->_mixTime / holdMix->_mixDuration) : 1;
                    alpha = alphaHold * MathUtil::max(0.0f, 1 - held);
                    break;
                }
            }
            from->_totalAlpha += alpha;
            if (timeline->getStateRule() == Timeline::StateRule_Rotate) {
                applyRotateTimeline(static_cast<RotateTimeline*>(timeline), skeleton, exactTime, alpha, timelineBlend,
                                    timelinesRotation, i << 1, firstFrame);
            } else if (timeline->getStateRule() == Timeline::StateRule_Attachment) {
                applyAttachmentTimeline(static_cast<AttachmentTimeline*>(timeline), skeleton, animationTime, timelineBlend,
                                        attachments);
            } else {
                if (drawOrder && timelineBlend == MixBlend_Setup && dynamic_cast<DrawOrderTimeline*>(timeline))
                    direction = MixDirection_In;
                applyTimeline(timeline, skeleton, animationLast, animationTime, exactTime, events, alpha, timelineBlend,
                              direction);
            }
        }
    }
    if (to->_mixDuration > 0) queueEvents(from, exactTime);
    // Also drops what was gathered when the mix has no duration, so that it is not reported for
    // the entry applied next.
    _events.clear();
    from->_nextAnimationLast = exactTime;
    from->_nextTrackLast = from->_trackTime;
    return mix;
}

void AnimationState::applyAttachmentTimeline(AttachmentTimeline* timeline, Skeleton& skeleton, float time,
                                             MixBlend blend, bool attachments) {
    int slotIndex = timeline->getSlotIndex();
    Vector<float>& frames = timeline->getFrames();
    if (slotIndex < 0 || (size_t)slotIndex >= skeleton.getSlots().size() || frames.size() == 0) return;
    Slot& slot = *skeleton.getSlots()[slotIndex];
    if (!slot.getBone().isActive()) return;
    // Before the first key only the set-up and first blends touch the slot; with the others it
    // keeps what a lower track gave it.
    if (time < frames[0]) {
        if (blend == MixBlend_Setup || blend == MixBlend_First)
            setAttachment(skeleton, slot, slot.getData().getAttachmentName(), attachments);
    } else {
        // The search gives the first key after `time`, so the key in force is the one before it.
        // At or past the last key the search cannot answer, so that case is taken apart. With keys
        // at 0, 0.5 and 1, time 0.7 finds index 2 and uses key 1.
        size_t frameIndex = time >= frames[frames.size() - 1] ? frames.size() - 1
                                                               : (size_t)Animation::binarySearch(frames, time) - 1;
        setAttachment(skeleton, slot, timeline->getAttachmentNames()[frameIndex], attachments);
    }
    // An attachment not set now (before the first key, or attachments off) is set up later.
    if (slot.getAttachmentState() <= _unkeyedState) slot.setAttachmentState(_unkeyedState + Setup);
}

// With `attachments` false the attachment is still set, but the slot is not marked as current.
// Unless another timeline marks it in the same pass, apply() puts the set-up attachment back at
// the end. An empty name clears the slot.
void AnimationState::setAttachment(Skeleton& skeleton, Slot& slot, const String& attachmentName, bool attachments) {
    slot.setAttachment(attachmentName.isEmpty() ? nullptr
                                                : skeleton.getAttachment(slot.getData().getIndex(), attachmentName));
    if (attachments) slot.setAttachmentState(_unkeyedState + Current);
}

// Mixes rotations along the shortest way seen on the first frame and keeps that direction
// (counting whole turns) until the mix ends, so a mix never flips half way. Where the keyed
// angle is exactly the one the mix starts from, the last frame's way is kept. The keyed angle
// is sampled in double at the time in double: a time just past a key (a frame's sum of steps)
// gives an angle just past the key's, not the key's own, and so a way of its own.
void AnimationState::applyRotateTimeline(RotateTimeline* timeline, Skeleton& skeleton, double exactTime, float alpha,
                                         MixBlend blend, Vector<float>& timelinesRotation, size_t i, bool firstFrame) {
    if (firstFrame) timelinesRotation[i] = 0;
    // At full alpha there is nothing to mix, so the bone takes the keyed angle directly and the
    // remembered direction stays as it was.
    if (alpha == 1) {
        timeline->pose(skeleton, exactTime, 1, blend);
        return;
    }
    const Vector<float>& frames = timeline->frames();
    int boneIndex = timeline->getBoneIndex();
    const BoneRun bones = skeleton.getBoneRun();
    if (boneIndex < 0 || (size_t)boneIndex >= bones.size() || frames.size() == 0) return;
    Bone& bone = bones[boneIndex];
    if (!bone.isActive()) return;
    double setup = bone.getData().getRotation();
    // From the set-up pose the start is exact. From another track's pose it is that track's
    // angle in double, and the two differ by what the keys and times give, down to a hair
    // past a key; what the doubles' roundings leave of two equal angles is no difference.
    bool fromSetup = blend == MixBlend_Setup;
    double r1, r2;
    if (exactTime < frames[0]) {
        if (blend == MixBlend_Setup) bone.setRotation((float)setup);
        // Before the first key, set-up has been restored and the other blends leave the bone
        // alone. Only the first blend goes on, mixing the bone from its present angle back to
        // set-up.
        if (blend != MixBlend_First) return;
        r1 = bone.getRotationExact();
        r2 = setup;
    } else {
        r1 = fromSetup ? setup : bone.getRotationExact();
        if (exactTime >= frames[frames.size() - RotateTimeline::ENTRIES])
            r2 = setup + frames[frames.size() + RotateTimeline::PREV_ROTATION];
        else
            r2 = MathUtil::wrapDegreesExact(timeline->keyedAngleBetween(exactTime) + setup);
    }
    // Wrapped to the shortest way round. The turns already made come back from timelinesRotation
    // below.
    double diff = MathUtil::wrapDegreesExact(r2 - r1);
    if (!fromSetup && std::fabs(diff) <= 1e-10 * std::max(1.0, std::fabs(r1))) diff = 0;
    double total;
    auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    if (diff == 0) {
        total = timelinesRotation[i];
    } else {
        double lastTotal, lastDiff;
        if (firstFrame) {
            lastTotal = 0;
            lastDiff = diff;
        } else {
            lastTotal = timelinesRotation[i];
            lastDiff = timelinesRotation[i + 1];
        }
        // `current` is the way the shortest difference points now, `dir` the way the mix has been
        // turning. When the difference flips near 180, as from 170 to -170, dir stays positive and
        // the total becomes -170 + 360 = 190, so the bone goes on turning the same way.
        bool current = diff > 0, dir = lastTotal >= 0;
        // Crossing zero (not 180) turns the direction; after a whole turn it is a loop.
        if (sign(lastDiff) != sign(diff) && std::fabs(lastDiff) <= 90) {
            // With a last total of 355, a last difference of -5 and a difference now of 5, the
            // total goes on to 365 rather than falling back to 5.
            if (std::fabs(lastTotal) > 180) lastTotal += 360 * sign(lastTotal);
            dir = current;
        }
        // Keeps the whole turns of the last total and replaces the part within a turn by the new
        // difference.
        total = diff + lastTotal - std::fmod(lastTotal, 360);
        if (dir != current) total += 360 * sign(lastTotal);
        timelinesRotation[i] = (float)total;
    }
    timelinesRotation[i + 1] = (float)diff;
    r1 += total * alpha;
    bone.setRotationExact(MathUtil::wrapDegreesExact(r1));
}

// Sorts the events gathered in this pass around the completion report: those before the loop
// point, then complete, then those after it. On a loop of 1 going from 0.9 to 1.1, an event at
// 0.95 is queued, then complete, then an event at 0.05.
void AnimationState::queueEvents(TrackEntry* entry, double animationTime) {
    double animationStart = entry->_animationStart, animationEnd = entry->_animationEnd;
    double duration = animationEnd - animationStart;
    // The last track time is usually the one this method wrapped on the pass before, so that
    // remainder is reused if the duration is unchanged.
    double trackLastWrapped = entry->_trackLast == entry->_wrappedTime && duration == entry->_wrappedDuration
                                  ? entry->_wrapped
                                  : MathUtil::loopRemainder(entry->_trackLast, duration);
    size_t i = 0, n = _events.size();
    for (; i < n; ++i) {
        Event* event = _events[i];
        if (event->getTime() < trackLastWrapped) break;
        if (event->getTime() > animationEnd) continue;
        _queue.event(entry, event);
    }
    bool complete;
    if (entry->_loop) {
        if (duration == 0) {
            complete = true;
        } else {
            entry->_wrappedTime = entry->_trackTime;
            entry->_wrappedDuration = duration;
            entry->_wrapped = MathUtil::loopRemainder(entry->_trackTime, duration);
            // The wrapped time goes backwards only when a loop end was passed. A loop without
            // duration completes on every pass.
            complete = trackLastWrapped > entry->_wrapped;
        }
    } else {
        // Reports once, on the pass that crosses the end: afterwards the last animation time is no
        // longer below it.
        complete = animationTime >= animationEnd && entry->_animationLast < animationEnd;
    }
    if (complete) _queue.complete(entry);
    for (; i < n; ++i) {
        Event* event = _events[i];
        if (event->getTime() < animationStart) continue;
        _queue.event(entry, event);
    }
}

// The queue is held while tracks are cleared, so listeners run when all are gone and not between
// two of them. The earlier hold is restored, not simply lifted, as a caller may have set it.
void AnimationState::clearTracks() {
    bool wasDisabled = _queue.isDrainDisabled();
    _queue.setDrainDisabled(true);
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(i);
    _tracks.clear();
    _queue.setDrainDisabled(wasDisabled);
    _queue.drain();
}

void AnimationState::clearTrack(size_t trackIndex) {
    if (trackIndex >= _tracks.size()) return;
    TrackEntry* current = _tracks[trackIndex];
    if (!current) return;
    _queue.end(current);
    disposeNext(current);
    TrackEntry* entry = current;
    // Takes the chain of entries mixing out apart link by link, queuing an end for each.
    while (true) {
        TrackEntry* from = entry->_mixingFrom;
        if (!from) break;
        _queue.end(from);
        entry->_mixingFrom = nullptr;
        entry->_mixingTo = nullptr;
        entry = from;
    }
    _tracks[current->_trackIndex] = nullptr;
    _queue.drain();
}

// Puts `current` on the track and makes the entry found there the one it mixes from. With
// `interrupt` false no interruption is reported for that entry. Draining is left to the caller.
void AnimationState::setCurrent(size_t index, TrackEntry* current, bool interrupt) {
    TrackEntry* from = expandToIndex(index);
    _tracks[index] = current;
    if (from) {
        if (interrupt) _queue.interrupt(from);
        current->_mixingFrom = from;
        from->_mixingTo = current;
        current->_mixTime = 0;
        // Keep how far the interrupted mix had come.
        if (from->_mixingFrom && from->_mixDuration > 0)
            current->_interruptAlpha *= std::min(1.0, from->_mixTime / from->_mixDuration);
        from->_timelinesRotation.clear();
    }
    _queue.start(current);
}

TrackEntry* AnimationState::setAnimation(size_t trackIndex, const String& animationName, bool loop) {
    Animation* animation = _data && _data->getSkeletonData() ? _data->getSkeletonData()->findAnimation(animationName) : nullptr;
    if (!animation) {
        kite::log("spine: animation not found: %s", animationName.buffer() ? animationName.buffer() : "");
        return nullptr;
    }
    return setAnimation(trackIndex, animation, loop);
}

// Replaces what the track plays and drops its queued entries. Returns null when refused, so
// callers must check. Listeners run in the drain before the return, so they may act on the track
// before the caller has the entry.
TrackEntry* AnimationState::setAnimation(size_t trackIndex, Animation* animation, bool loop) {
    if (!animation) {
        kite::log("spine: setAnimation refused: no animation");
        return nullptr;
    }
    if (!acceptsTrack(trackIndex, "setAnimation")) return nullptr;
    bool interrupt = true;
    TrackEntry* current = expandToIndex(trackIndex);
    if (current) {
        if (current->_nextTrackLast == -1) {
            // Never applied: nothing of it shows, so the new entry does not mix from it.
            _tracks[trackIndex] = current->_mixingFrom;
            _queue.interrupt(current);
            _queue.end(current);
            disposeNext(current);
            current = current->_mixingFrom;
            interrupt = false;
        } else {
            disposeNext(current);
        }
    }
    TrackEntry* entry = newTrackEntry(trackIndex, animation, loop, current);
    setCurrent(trackIndex, entry, interrupt);
    _queue.drain();
    return entry;
}

TrackEntry* AnimationState::addAnimation(size_t trackIndex, const String& animationName, bool loop, double delay) {
    Animation* animation = _data && _data->getSkeletonData() ? _data->getSkeletonData()->findAnimation(animationName) : nullptr;
    if (!animation) {
        kite::log("spine: animation not found: %s", animationName.buffer() ? animationName.buffer() : "");
        return nullptr;
    }
    return addAnimation(trackIndex, animation, loop, delay);
}

// Queues an entry behind the last one on the track. On an empty track it becomes current at once,
// and a positive delay is then counted down by update() before it is applied.
TrackEntry* AnimationState::addAnimation(size_t trackIndex, Animation* animation, bool loop, double delay) {
    if (!animation) {
        kite::log("spine: addAnimation refused: no animation");
        return nullptr;
    }
    if (!acceptsTrack(trackIndex, "addAnimation")) return nullptr;
    TrackEntry* last = expandToIndex(trackIndex);
    if (last) {
        while (last->_next) last = last->_next;
    }
    TrackEntry* entry = newTrackEntry(trackIndex, animation, loop, last);
    if (!last) {
        setCurrent(trackIndex, entry, true);
        _queue.drain();
    } else {
        last->_next = entry;
    }
    entry->_delay = queuedDelay(last, animation, delay);
    return entry;
}

// A delay of zero or less counts back from the end of the entry before, less the mix. In
// double, as the track times it is compared with: a track time rounded to a float may lie
// past the time itself, and the next entry would start a frame late.
double AnimationState::queuedDelay(TrackEntry* last, Animation* animation, double delay) const {
    if (!last || delay > 0) return delay;
    double duration = last->_animationEnd - last->_animationStart;
    // Without a duration there is no end to wait for: the next entry becomes due at the track time
    // already reached.
    if (duration == 0) return last->_trackTime;
    double wait = delay;
    if (last->_loop) {
        // A tiny duration makes the loop count far larger than an int.
        wait += duration * (1 + std::trunc(last->_trackTime / duration));
    } else {
        wait += std::max(duration, last->_trackTime);
    }
    return wait - (_data ? _data->getMix(last->_animation, animation) : 0);
}

TrackEntry* AnimationState::setEmptyAnimation(size_t trackIndex, double mixDuration) {
    TrackEntry* entry = setAnimation(trackIndex, getEmptyAnimation(), false);
    if (!entry) return nullptr;
    // Replaces the mix looked up for the two animations. The track ends at the same time as the
    // mix, and update() then empties it once nothing is mixing out.
    entry->_mixDuration = mixDuration;
    entry->_trackEnd = mixDuration;
    return entry;
}

TrackEntry* AnimationState::addEmptyAnimation(size_t trackIndex, double mixDuration, double delay) {
    // Starts the mix earlier by its own length, since queuedDelay() knows only the mix set in the
    // state data.
    if (delay <= 0) delay -= mixDuration;
    TrackEntry* entry = addAnimation(trackIndex, getEmptyAnimation(), false, delay);
    if (!entry) return nullptr;
    entry->_mixDuration = mixDuration;
    entry->_trackEnd = mixDuration;
    return entry;
}

void AnimationState::setEmptyAnimations(double mixDuration) {
    bool wasDisabled = _queue.isDrainDisabled();
    _queue.setDrainDisabled(true);
    // Draining is held so that listeners cannot change the tracks during the loop. Empty tracks
    // stay empty.
    for (size_t i = 0; i < _tracks.size(); ++i) {
        if (_tracks[i]) setEmptyAnimation(_tracks[i]->_trackIndex, mixDuration);
    }
    _queue.setDrainDisabled(wasDisabled);
    _queue.drain();
}

TrackEntry* AnimationState::getCurrent(size_t trackIndex) {
    return trackIndex < _tracks.size() ? _tracks[trackIndex] : nullptr;
}

// Returns the entry at the index, or null for a slot that is empty or was just added. Slots in
// between are filled with null, so every loop over _tracks has to check.
TrackEntry* AnimationState::expandToIndex(size_t index) {
    if (index < _tracks.size()) return _tracks[index];
    while (_tracks.size() <= index) _tracks.add(nullptr);
    return nullptr;
}

TrackEntry* AnimationState::newTrackEntry(size_t trackIndex, Animation* animation, bool loop, TrackEntry* last) {
    TrackEntry* entry;
    if (_pool.size() > 0) {
        entry = _pool[_pool.size() - 1];
        _pool.removeAt(_pool.size() - 1);
    } else {
        entry = new (__FILE__, __LINE__) TrackEntry();
    }
    entry->_trackIndex = (int)trackIndex;
    entry->_animation = animation;
    entry->_loop = loop;
    entry->_animationEnd = animation->getDuration();
    // The mix depends on the pair of animations; without an entry before it there is nothing to
    // mix from, and it is 0.
    entry->_mixDuration = last && _data ? _data->getMix(last->_animation, animation) : 0;
    return entry;
}

// Queues a dispose for each entry behind `entry`, but not for `entry` itself, and cuts the link so
// that none of them can still become current.
void AnimationState::disposeNext(TrackEntry* entry) {
    for (TrackEntry* next = entry->_next; next; next = next->_next) _queue.dispose(next);
    entry->_next = nullptr;
}

// Walks the entries in the order apply() poses them: tracks from the lowest up and, in each, from
// the oldest entry mixing out to the current one. _propertyIds is shared by the whole walk, so the
// first entry to key a property claims it.
void AnimationState::animationsChanged() {
    _animationsChanged = false;
    _propertyIds.clear();
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* entry = _tracks[i];
        if (!entry) continue;
        while (entry->_mixingFrom) entry = entry->_mixingFrom;
        do {
            // An additive entry mixing in keeps no modes and claims no properties: its
            // timelines mix from the set-up pose, and an entry above it keys them first.
            if (!entry->_mixingFrom || entry->_mixBlend != MixBlend_Add) computeHold(entry);
            entry = entry->_mixingTo;
        } while (entry);
    }
}

// Returns true if the id was new. The list stays sorted for the binary search: adding 4 to 2, 5
// appends it as 2, 5, 4, and the rotation from index 1 makes 2, 4, 5. The buffer is fetched again
// because the append may move it.
bool AnimationState::addPropertyId(int id) {
    int* first = _propertyIds.buffer();
    int* last = first + _propertyIds.size();
    int* place = std::lower_bound(first, last, id);
    if (place != last && *place == id) return false;
    const size_t at = static_cast<size_t>(place - first);
    _propertyIds.add(id);
    first = _propertyIds.buffer();
    std::rotate(first + at, first + _propertyIds.size() - 1, first + _propertyIds.size());
    return true;
}

// Attachment, draw order and event timelines, which never mix: their kinds are in their
// property ids, which settle it for every other timeline without a cast.
bool AnimationState::keysWithoutMixing(Timeline* timeline, int id) {
    const int kind = id >> 24;
    // The kind only rules timelines out cheaply; for the three that remain, the casts decide.
    if (kind != TimelineType_Attachment && kind != TimelineType_DrawOrder && kind != TimelineType_Event) return false;
    return dynamic_cast<AttachmentTimeline*>(timeline) || dynamic_cast<DrawOrderTimeline*>(timeline) ||
           dynamic_cast<EventTimeline*>(timeline);
}

// Fills the list keyedByMixingTo() searches, which answers for this animation until the next call.
// Repeated ids do no harm to the search.
void AnimationState::sortPropertyIdsOf(Animation& animation) {
    Vector<Timeline*>& timelines = animation.getTimelines();
    _mixingToIds.clear();
    _mixingToIds.ensureCapacity(timelines.size());
    for (size_t i = 0; i < timelines.size(); ++i) _mixingToIds.add(timelines[i]->getPropertyId());
    std::sort(_mixingToIds.buffer(), _mixingToIds.buffer() + _mixingToIds.size());
}

bool AnimationState::keyedByMixingTo(int id) const {
    const int* first = _mixingToIds.buffer();
    return std::binary_search(first, first + _mixingToIds.size(), id);
}

// How each timeline of an entry mixes: the first entry to key a property mixes from the
// set-up pose; one the next entry also keys is held so the pose does not dip to set-up.
void AnimationState::computeHold(TrackEntry* entry) {
    TrackEntry* to = entry->_mixingTo;
    Vector<Timeline*>& timelines = entry->_animation->getTimelines();
    size_t count = timelines.size();
    entry->_timelineMode.setSize(count, 0);
    // Emptied before it is sized, so that no pointer from an earlier pass is left in it.
    entry->_timelineHoldMix.clear();
    entry->_timelineHoldMix.setSize(count, nullptr);
    if (to && to->_holdPrevious) {
        // The entry mixing in asks for the one before it to be held, so each timeline keeps its
        // full alpha whether or not the new animation keys the same property.
        for (size_t i = 0; i < count; ++i)
            entry->_timelineMode[i] = addPropertyId(timelines[i]->getPropertyId()) ? HoldFirst : HoldSubsequent;
        return;
    }
    // Looked up once per timeline: a search through the other animation's timelines for each
    // would cost the square of their number on every change of animations.
    if (to) sortPropertyIdsOf(*to->_animation);
    for (size_t i = 0; i < count; ++i) {
        Timeline* timeline = timelines[i];
        int id = timeline->getPropertyId();
        // The call also claims the property, so later entries and higher tracks find it taken.
        if (!addPropertyId(id)) {
            entry->_timelineMode[i] = Subsequent;
        } else if (!to || keysWithoutMixing(timeline, id) || !keyedByMixingTo(id)) {
            entry->_timelineMode[i] = First;
        } else {
            entry->_timelineMode[i] = HoldFirst;
            // Looks for the first later entry that does not key the property. With A mixing to B
            // and B to C, where A and B key it and C does not, A is held while B mixes in and
            // fades as C does. If all later entries key it, A stays HoldFirst.
            for (TrackEntry* next = to->_mixingTo; next; next = next->_mixingTo) {
                if (next->_animation->hasTimeline(id)) continue;
                if (entry->_mixDuration > 0) {
                    entry->_timelineMode[i] = HoldMix;
                    entry->_timelineHoldMix[i] = next;
                }
                break;
            }
        }
    }
}

}  // namespace spine
