#pragma once

#include <cmath>

#include "spine/runtime/EventType.h"
#include "spine/runtime/HasRendererObject.h"
#include "spine/runtime/MixBlend.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Animation;
class AnimationState;
class Event;
class TrackEntry;

typedef void (*AnimationStateListener)(AnimationState* state, EventType type, TrackEntry* entry, Event* event);

// One animation playing (or queued) on a track of an animation state. Entries come from
// the state's pool and go back to it after their dispose event.
class TrackEntry : public SpineObject, public HasRendererObject {
public:
    TrackEntry();
    ~TrackEntry() override;

    int getTrackIndex() const { return _trackIndex; }
    Animation* getAnimation() { return _animation; }
    bool getLoop() const { return _loop; }
    void setLoop(bool value) { _loop = value; }
    bool getHoldPrevious() const { return _holdPrevious; }
    void setHoldPrevious(bool value) { _holdPrevious = value; }
    float getDelay() const { return (float)_delay; }
    void setDelay(double value) { _delay = value; }
    float getTrackTime() const { return (float)_trackTime; }
    void setTrackTime(float value) { _trackTime = value; }
    float getTrackEnd() const { return (float)_trackEnd; }
    void setTrackEnd(double value) { _trackEnd = value; }
    float getAnimationStart() const { return (float)_animationStart; }
    void setAnimationStart(float value) { _animationStart = value; }
    float getAnimationEnd() const { return (float)_animationEnd; }
    void setAnimationEnd(float value) { _animationEnd = value; }
    float getAnimationLast() const { return (float)_animationLast; }
    void setAnimationLast(float value) {
        _animationLast = value;
        _nextAnimationLast = value;
    }
    // The animation time in single precision, rounded down: a time before a key stays
    // before it, as the time kept in double compares with the keys' floats.
    float getAnimationTime();
    double getAnimationTimeExact() const;
    float getTimeScale() const { return (float)_timeScale; }
    void setTimeScale(double value) { _timeScale = value; }
    float getAlpha() const { return (float)_alpha; }
    void setAlpha(double value) { _alpha = value; }
    float getEventThreshold() const { return (float)_eventThreshold; }
    void setEventThreshold(float value) { _eventThreshold = value; }
    float getAttachmentThreshold() const { return (float)_attachmentThreshold; }
    void setAttachmentThreshold(float value) { _attachmentThreshold = value; }
    float getDrawOrderThreshold() const { return (float)_drawOrderThreshold; }
    void setDrawOrderThreshold(float value) { _drawOrderThreshold = value; }
    TrackEntry* getNext() { return _next; }
    bool isComplete() const { return _trackTime >= _animationEnd - _animationStart; }
    float getMixTime() const { return (float)_mixTime; }
    void setMixTime(float value) { _mixTime = value; }
    float getMixDuration() const { return (float)_mixDuration; }
    void setMixDuration(double value) { _mixDuration = value; }
    MixBlend getMixBlend() const { return _mixBlend; }
    void setMixBlend(MixBlend value) { _mixBlend = value; }
    TrackEntry* getMixingFrom() { return _mixingFrom; }
    TrackEntry* getMixingTo() { return _mixingTo; }
    void resetRotationDirections() { _timelinesRotation.clear(); }
    void setListener(AnimationStateListener listener) { _listener = listener; }
    AnimationStateListener getListener() { return _listener; }

private:
    friend class AnimationState;
    friend class EventQueue;

    void reset();

    Animation* _animation;
    TrackEntry* _next;
    TrackEntry* _mixingFrom;
    TrackEntry* _mixingTo;
    int _trackIndex;
    bool _loop, _holdPrevious;
    float _eventThreshold, _attachmentThreshold, _drawOrderThreshold;
    // Times accumulate over many frames: kept in double so a track reaches its keys, ends
    // and loops on the frame the exported timing says, not a frame late.
    double _animationStart, _animationEnd, _animationLast, _nextAnimationLast;
    double _delay, _trackTime, _trackLast, _nextTrackLast, _trackEnd, _timeScale;
    double _alpha, _mixTime, _mixDuration, _interruptAlpha;
    // What the entry's timelines last showed while it mixed out over a replacing blend. It
    // starts unknown (not zero) and a pooled entry keeps its last value: an entry mixed out
    // only additively never counts as faded out, so it stays in its chain until the mix
    // above it ends, as the reference runtime plays it.
    double _totalAlpha;
    // The track time last wrapped into the animation for its events, by which duration, and
    // the remainder: the next frame's last time is this frame's time, so it is found here
    // instead of being divided again. A pure function of the two, kept by value.
    double _wrappedTime = NAN, _wrappedDuration = NAN, _wrapped = 0;
    MixBlend _mixBlend;
    Vector<int> _timelineMode;
    Vector<TrackEntry*> _timelineHoldMix;
    Vector<float> _timelinesRotation;
    AnimationStateListener _listener;
};

}  // namespace spine
