#pragma once

#include <cstddef>

#include "spine/runtime/EventQueue.h"
#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/MixBlend.h"
#include "spine/runtime/MixDirection.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/TrackEntry.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Animation;
class AnimationStateData;
class AttachmentTimeline;
class Event;
class RotateTimeline;
class Skeleton;
class Slot;
class Timeline;

// Plays animations on numbered tracks, queues them with delays and mixes between them.
class AnimationState : public SpineObject, public HasRendererObject {
public:
    // Track numbers above this are refused: a script's index must not make the state grow
    // without bound.
    static const size_t MaxTrackIndex = 1023;

    explicit AnimationState(AnimationStateData* data);
    ~AnimationState() override;

    void update(float delta);
    bool apply(Skeleton& skeleton);

    void clearTracks();
    void clearTrack(size_t trackIndex);
    TrackEntry* setAnimation(size_t trackIndex, const String& animationName, bool loop);
    TrackEntry* setAnimation(size_t trackIndex, Animation* animation, bool loop);
    TrackEntry* addAnimation(size_t trackIndex, const String& animationName, bool loop, double delay);
    TrackEntry* addAnimation(size_t trackIndex, Animation* animation, bool loop, double delay);
    TrackEntry* setEmptyAnimation(size_t trackIndex, double mixDuration);
    TrackEntry* addEmptyAnimation(size_t trackIndex, double mixDuration, double delay);
    void setEmptyAnimations(double mixDuration);
    TrackEntry* getCurrent(size_t trackIndex);
    // Ask the caches for what the next update and apply read of the tracks: stage 0 the
    // list of tracks, stage 1 (once the list is in) the entries on it.
    void prefetchTracks(int stage) const;

    AnimationStateData* getData() { return _data; }
    Vector<TrackEntry*>& getTracks() { return _tracks; }
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float value) { _timeScale = value; }
    void setListener(AnimationStateListener listener) { _listener = listener; }
    AnimationStateListener getListener() { return _listener; }
    void disableQueue() { _queue.setDrainDisabled(true); }
    void enableQueue() { _queue.setDrainDisabled(false); }
    // True while its reports are handed to listeners: a call on this state is under way
    // further up the stack and goes on reading it once the listener returns.
    bool isDispatching() const { return _queue.isDraining(); }

    static Animation* getEmptyAnimation();

private:
    friend class EventQueue;

    enum TimelineMode { Subsequent = 0, First, HoldSubsequent, HoldFirst, HoldMix };
    enum { Setup = 1, Current = 2 };

    void markAnimationsChanged() { _animationsChanged = true; }
    void returnToPool(TrackEntry* entry);
    bool acceptsTrack(size_t trackIndex, const char* operation);
    bool updateMixingFrom(TrackEntry* to, float delta);
    float applyMixingFrom(TrackEntry* to, Skeleton& skeleton, MixBlend blend);
    void applyAttachmentTimeline(AttachmentTimeline* timeline, Skeleton& skeleton, float time, MixBlend blend,
                                 bool attachments);
    void setAttachment(Skeleton& skeleton, Slot& slot, const String& attachmentName, bool attachments);
    // A track's timelines applied as they are, without mixing rules. A known blend is a
    // template argument, so each key's blend branches are decided once per track; any other
    // value a script stored (Fixed below zero) is passed on as it is.
    template <int Fixed>
    void applyUnmixed(Vector<Timeline*>& timelines, Skeleton& skeleton, float animationLast, float animationTime,
                      double exactTime, float alpha, MixBlend blend);
    // Timeline::apply, but a scale or a curved position at the animation time in double too
    // (exactTime, of which animationTime is the float below).
    static void applyTimeline(Timeline* timeline, Skeleton& skeleton, float animationLast, float animationTime,
                              double exactTime, Vector<Event*>* events, float alpha, MixBlend blend,
                              MixDirection direction);
    void applyRotateTimeline(RotateTimeline* timeline, Skeleton& skeleton, double exactTime, float alpha, MixBlend blend,
                             Vector<float>& timelinesRotation, size_t i, bool firstFrame);
    void queueEvents(TrackEntry* entry, double animationTime);
    double queuedDelay(TrackEntry* last, Animation* animation, double delay) const;
    void setCurrent(size_t index, TrackEntry* current, bool interrupt);
    TrackEntry* expandToIndex(size_t index);
    TrackEntry* newTrackEntry(size_t trackIndex, Animation* animation, bool loop, TrackEntry* last);
    void disposeNext(TrackEntry* entry);
    void animationsChanged();
    void computeHold(TrackEntry* entry);
    bool addPropertyId(int id);
    static bool keysWithoutMixing(Timeline* timeline, int id);
    void sortPropertyIdsOf(Animation& animation);
    bool keyedByMixingTo(int id) const;

    AnimationStateData* _data;
    Vector<TrackEntry*> _tracks;
    Vector<Event*> _events;
    EventQueue _queue;
    // Kept sorted: a change of animations asks for every timeline of every entry.
    Vector<int> _propertyIds;
    // The property ids of the entry a computeHold entry mixes to, sorted.
    Vector<int> _mixingToIds;
    Vector<TrackEntry*> _pool;
    bool _animationsChanged;
    AnimationStateListener _listener;
    float _timeScale;
    int _unkeyedState;
};

}  // namespace spine
