#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dragonbones/runtime/animation/AnimationConfig.h"
#include "dragonbones/runtime/animation/TimelineSampler.h"
#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"

namespace dragonBones {

class ActionData;
class AnimationData;
class Armature;
class Bone;
class IKConstraint;
class Slot;

// One playing (or fading) instance of an animation on an armature.
class AnimationState : public BaseObject {
    DRAGONBONES_POOLED_CLASS(AnimationState)

public:
    AnimationState() = default;
    ~AnimationState() override { clearObject(); }

    bool actionEnabled = true;
    bool additiveBlending = false;
    bool displayControl = true;
    bool resetToPose = true;
    unsigned int playTimes = 1;
    int layer = 0;
    float timeScale = 1.0f;
    float weight = 1.0f;
    float autoFadeOutTime = -1.0f;
    float fadeTotalTime = 0.0f;
    std::string name;
    std::string group;

    void init(Armature* armature, AnimationData* animationData, AnimationConfig* config);
    void advanceTime(float passedTime, float cacheFrameRate);
    void play();
    void stop();
    void fadeOut(float fadeOutTime, bool pausePlayhead = true);
    bool containsBoneMask(const std::string& boneName) const;
    void addBoneMask(const std::string& boneName, bool recursive = true);
    void removeBoneMask(const std::string& boneName, bool recursive = true);
    void removeAllBoneMask();

    bool isFadeIn() const { return _fadeState < 0; }
    bool isFadeOut() const { return _fadeState > 0; }
    bool isFadeComplete() const { return _fadeState == 0; }
    // A state told to fade out blends the rotations it last sampled brought within half a
    // turn either way, as the DragonBones runtime does, until its play time moves on (the
    // whole turns a first key keeps then show again): a fade-out that holds the playhead
    // fades the folded rotations out.
    bool foldsTurns() const { return _turnsFolded; }
    // The frame its fade-in completed, a state whose play time stood still (one of no
    // duration, or stopped) moves no bone: the DragonBones runtime leaves them as the frame
    // before had them, unless another state moves them.
    bool restsThisFrame() const { return _restsThisFrame; }
    // Display frames cannot be mixed: a state picks slots' displays only once its fade-in has
    // completed, so the states it fades over keep theirs until then, and one faded out before
    // its fade-in completed never picks any. Nor does one fading out, even played on (its
    // playhead let go by play()): it only fades what it gave.
    bool controlsDisplays() const { return ordersSlots() && !isFadeOut(); }
    // Slots are ordered by a state once its fade-in has completed, fading out or not.
    bool ordersSlots() const { return displayControl && _fadedIn; }
    // Whether its fade-in has ever completed: one faded out before that never did.
    bool hasFadedIn() const { return _fadedIn; }
    bool isPlaying() const { return _playing && !isCompleted(); }
    bool isStopped() const { return !_playing; }
    // Completed, or of no duration and once its playhead was free in an advance (whether or
    // not that reported a start): its end is behind it.
    bool passedItsEnd() const { return _duration > 0.0f ? isCompleted() : _startDecided; }
    bool isCompleted() const;
    unsigned int getCurrentPlayTimes() const { return _currentPlayTimes; }
    float getTotalTime() const { return _duration; }
    float getCurrentTime() const { return static_cast<float>(_currentTime); }
    // The play time in double precision: long plays keep their frame timing.
    double getPreciseTime() const { return _currentTime; }
    // The time timelines are sampled at: with a frame cache, the start of the cached frame.
    // Durations are kept in single precision; the slack keeps an end that falls on a cached
    // frame on it.
    double getSampleTime() const {
        return _sampleFrameRate > 0.0f ? std::floor(_currentTime * _sampleFrameRate + 1e-4) / _sampleFrameRate
                                       : _currentTime;
    }
    // Set by the animation each advance: a cache applies while a state plays alone.
    void _setSampleFrameRate(float value) { _sampleFrameRate = value; }
    // The cached frame the state stands at, or -1 outside the cache.
    int getCacheFrameIndex() const {
        return _sampleFrameRate > 0.0f ? static_cast<int>(std::floor(_currentTime * _sampleFrameRate + 1e-4)) : -1;
    }
    bool hasBoneMask() const { return !_boneMask.empty(); }
    void setCurrentTime(float value);
    const std::string& getName() const { return name; }
    AnimationData* getAnimationData() const { return _animationData; }
    // The blend weight this frame: own weight times fade progress.
    float effectiveWeight() const { return weight * _fadeProgress; }
    // Whether the play goes round again after this pass: only then does a last key frame
    // that lasts tween on to the first.
    bool wraps() const { return playTimes == 0 || _currentPlayTimes + 1 < playTimes; }
    // How far a fading-in state's colours move from the slot's colour toward its own this
    // frame: the fourth power of its fade progress, each frame from where the last one left.
    float colourFadeStep() const {
        const float p = _fadeProgress;
        return p * p * p * p;
    }

    // One timeline of a state, sampled for its target (a bone, slot or IK constraint).
    template <class Target>
    struct Channel {
        Target* target = nullptr;
        // The bone's place in its armature, kept here so blending need not reach into it.
        unsigned int targetIndex = 0;
        TimelineType type = TimelineType::BoneAll;
        // Bone channels: the shared look-up of key frame and progress this one takes.
        unsigned int timing = 0;
        TimelineSampler sampler;
        // Colour and deform channels: the key frame (keyFrameMark for colour) last given to the
        // slot (-1: none yet), so a colour or deform that holds still is given once and a lower
        // layer's moving one then shows.
        mutable long givenKeyFrame = -1;
        // Display channels: the key frame (keyFrameMark) whose display was last shown (-1: none yet).
        mutable long shownKeyFrame = -1;
        // Deform channels: the play time they last gave their offsets at.
        mutable double givenTime = -1.0;
        void setTarget(Target* value) { target = value; }
    };
    using BoneChannel = Channel<Bone>;
    using SlotChannel = Channel<Slot>;
    using ConstraintChannel = Channel<IKConstraint>;
    const std::vector<BoneChannel>& getBoneChannels() const { return _boneChannels; }
    // A bone channel's values at `time`, as its sampler gives them. Bone timelines whose key
    // frames lie alike (most of an exported animation's) look the key frame and progress up once per time.
    void sampleBoneChannel(const BoneChannel& channel, double time, float (&out)[2]) const {
        Timing& timing = _timings[channel.timing];
        if (!timing.sampled || timing.time != time) {
            timing.keyFrame = _boneChannels[timing.lead].sampler.keyFrameAt(time, timing.progress, wraps());
            timing.time = time;
            timing.sampled = true;
        }
        channel.sampler.valuesAt(timing.keyFrame, timing.progress, out);
    }
    // Slot display and colour timelines.
    const std::vector<SlotChannel>& getSlotChannels() const { return _slotChannels; }
    // Mesh deform timelines.
    const std::vector<SlotChannel>& getDeformChannels() const { return _deformChannels; }
    // IK constraint timelines (weight, bend direction).
    const std::vector<ConstraintChannel>& getConstraintChannels() const { return _constraintChannels; }
    // The z-order timeline, when the animation has one.
    const TimelineSampler* getZOrderSampler() const { return _zOrderSampler.isReady() ? &_zOrderSampler : nullptr; }
    const std::vector<Bone*>& getPoseBones() const { return _poseBones; }
    // Likewise the slots it has no timeline for hold their set-up mesh.
    const std::vector<Slot*>& getPoseSlots() const { return _poseSlots; }
    // The slots it keys no display for show their set-up display, and those it keys no
    // colour for take their set-up colour, whatever other timelines it has for them.
    const std::vector<Slot*>& getPoseDisplaySlots() const { return _poseDisplaySlots; }
    const std::vector<Slot*>& getPoseColourSlots() const { return _poseColourSlots; }
    // Whether the fade-in completed in the last advance.
    bool justFadedIn() const { return _fadedIn && _dropPoseBones; }
    // Whether it started in the last advance after a first one that left it stopped.
    bool startedLate() const { return _startedLate; }
    // Whether it completed in the last advance or the one before.
    bool fadeInJustEnded() const { return _fadedIn && (_dropPoseBones || _fadeEndedBefore); }
    // Whether its playhead has never been free since the state was made: stopped before its
    // fade-in completed, and not played since. The DragonBones runtime then gives such a
    // state's deform offsets every frame and its held colours in the frame after the fade-in
    // completes too, as though each were its first.
    bool playheadNeverFree() const { return !_startDecided; }
    // Whether the sample time moved in this advance (the first advance moves it from nowhere,
    // and a state of no duration let go backwards leaves its start, as the DragonBones runtime
    // counts it).
    bool timeMoved() const { return _timeMoved; }
    void _noteSampleTime() {
        const double time = getSampleTime();
        _timeMoved = time != _notedTime || _leftStartBackwards;
        _notedTime = time;
    }
    // Which key frame of a timeline the state stands at: a timeline of several key frames is
    // at another one in each loop (the end of the last loop is still in it); one of a single
    // key frame stays at it.
    long keyFrameMark(const TimelineSampler& sampler, unsigned int keyFrame) const {
        const unsigned int count = sampler.keyFrameCount();
        const unsigned int loop = playTimes > 0 ? std::min(_currentPlayTimes, playTimes - 1) : _currentPlayTimes;
        return count > 1 ? static_cast<long>(loop) * count + keyFrame : 0;
    }
    // The z-order key frame this state last ordered the slots by (-1: none yet).
    mutable long orderedKeyFrame = -1;
    // And the slots it has no deform timeline for draw their meshes undeformed.
    const std::vector<Slot*>& getPoseMeshes() const { return _poseMeshes; }
    // Which meshes those are is settled in the state's first blend, in the order states
    // blend: only a mesh some timeline had given offsets to by then (a state blended before
    // it in that frame included), as the DragonBones runtime draws them.
    bool posesMeshesUnsettled() const { return !_poseMeshesSettled && !_poseMeshes.empty(); }
    void _settlePoseMeshes();
    // Whether an advance completed its fade-out.
    bool _fadeOutEnded() const { return _fadeOutReported; }
    bool _hasPlayedOnce = false;

protected:
    void clearObject() override;

private:
    void buildChannels();
    void advanceFade(float passedTime);
    void queueEvent(const char* type);
    // How many actions ran.
    int runActions(double fromFrame, double toFrame, bool includeStart);
    // Played backwards by the armature's time scale, or gone round past the end in its first
    // advance, the DragonBones runtime runs the actions of each moment that holds some from
    // the one after the moment it left (or from it, when the play starts on it), on round to
    // the one it reached; all of them when it went round a loop back to the moment it left.
    void runActionsRoundUp(double fromFrame, bool fromStart, double toFrame, bool looped);
    // Whether the play starts on a frame (told apart in seconds).
    bool startsOn(double frame) const;
    void runActionsDown(double fromFrame, double toFrame, bool first, bool looped, bool& loopReported);
    // The frames of the action timeline's key frames that hold actions, in order.
    const std::vector<double>& actionMoments() const;
    // The animation's end in frames.
    double endFrame() const;
    // The last of them at or before a frame (-1: before the first). The end stands in the last
    // frame unless told otherwise.
    long momentAt(const std::vector<double>& moments, double frame, bool endInLastFrame = true) const;
    // Whether the animation has no action but at its start.
    bool actionsOnlyAtStart() const;
    void runAction(const ActionData& action);

    // Key frame and progress of the bone timelines that share a timing, at the last time asked.
    struct Timing {
        std::size_t lead = 0;  // the first bone channel of the timing
        double time = 0.0;
        unsigned int keyFrame = 0;
        float progress = 0.0f;
        bool sampled = false;
    };
    void groupBoneTimings();

    Armature* _armature = nullptr;
    AnimationData* _animationData = nullptr;
    std::vector<std::string> _boneMask;
    std::vector<BoneChannel> _boneChannels;
    mutable std::vector<Timing> _timings;
    std::vector<SlotChannel> _slotChannels;
    std::vector<SlotChannel> _deformChannels;
    std::vector<ConstraintChannel> _constraintChannels;
    TimelineSampler _zOrderSampler;
    std::vector<Bone*> _poseBones;
    std::vector<Slot*> _poseSlots;
    std::vector<Slot*> _poseDisplaySlots;
    std::vector<Slot*> _poseColourSlots;
    std::vector<Slot*> _poseMeshes;
    bool _poseMeshesSettled = false;
    bool _dropPoseBones = false;
    bool _fadeEndedBefore = false;  // the fade-in completed in the advance before the last
    bool _playing = true;
    bool _pauseFadeOutPlayhead = false;
    bool _pauseFadeInPlayhead = true;
    int _fadeState = -1;  // -1 fading in, 0 steady, 1 fading out
    bool _fadedIn = false;
    // Whether the state has had weight in an advance since its fade-in completed.
    bool _weighedSinceFadeIn = false;
    bool _turnsFolded = false;
    bool _restsThisFrame = false;
    bool _leftStartBackwards = false;
    bool _startedLate = false;
    bool _fadeOutReported = false;  // in the last advance, as leavesStartBackwards below
    double _foldedAt = 0.0;  // the play time the rotations were folded at
    bool _fadeEventsPending = true;
    // The time faded so far, summed in double precision as the DragonBones runtime sums it: in
    // single precision a fade at a slowed time scale may end a frame late.
    double _fadeTime = 0.0;
    float _fadeProgress = 0.0f;
    float _fadeStartWeight = 1.0f;
    double _time = 0.0;
    double _notedTime = -1.0;
    bool _timeMoved = false;
    double _position = 0.0;
    float _duration = 0.0f;
    double _preciseDuration = 0.0;
    double _dataTimeScale = 1.0;  // the time scale played with, in double precision
    double _currentTime = 0.0;
    float _sampleFrameRate = 0.0f;
    unsigned int _currentPlayTimes = 0;
    bool _started = false;
    bool _startDecided = false;  // whether the advance that could start it has passed
    bool _updated = false;  // advanced once: the play count it started at is known
    bool _completeSent = false;
    double _lastActionTime = -1.0;  // play time the action timeline has run up to
    mutable std::vector<double> _actionMoments;
    mutable bool _actionMomentsKnown = false;
};

}  // namespace dragonBones
