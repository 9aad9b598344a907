#include "dragonbones/runtime/animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <type_traits>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DeformVertices.h"
#include "dragonbones/runtime/armature/IKConstraint.h"
#include "dragonbones/runtime/model/ConstraintData.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/TimelineData.h"

namespace dragonBones {

namespace {

// How far before the end a start at the end is put, in seconds.
constexpr double EndSeekLead = 0.000001;

}  // namespace

void AnimationState::init(Armature* armature, AnimationData* animationData, AnimationConfig* config) {
    _armature = armature;
    _animationData = animationData;
    _actionMomentsKnown = false;
    name = config->name.empty() ? config->animation : config->name;
    group = config->group;
    actionEnabled = config->actionEnabled;
    additiveBlending = config->additive;
    displayControl = config->displayControl;
    resetToPose = config->resetToPose;
    layer = config->layer;
    weight = config->weight;
    playTimes = config->playTimes < 0 ? animationData->playTimes : static_cast<unsigned int>(config->playTimes);
    // An animation's scale stretches its time: one of 0.5 plays at double speed.
    _dataTimeScale = config->timeScale == -100.0f ? animationData->timeScale() : config->timeScale;
    timeScale = static_cast<float>(_dataTimeScale);
    _duration = config->duration < 0.0f ? animationData->duration : config->duration;
    // A start past the end starts that far into the first pass, as the DragonBones runtime
    // plays it: whatever its play count, no pass is taken as already played. A start at the
    // end starts a hair before it, so a seek to the end shows the frame before the closing key.
    // The play runs on the duration in whole frames over the frame rate: in single precision
    // it would put a start some whole passes on, or a play that reaches its end exactly, a
    // little short of the end.
    const double frameRate = _armature->getArmatureData()->frameRate;
    _preciseDuration =
        config->duration < 0.0f ? animationData->preciseDuration(frameRate) : static_cast<double>(_duration);
    _position = std::max(0.0, config->position);
    if (_duration > 0.0f && _position >= _preciseDuration) {
        _position = _position == _preciseDuration ? _preciseDuration - EndSeekLead : std::fmod(_position, _preciseDuration);
    }
    autoFadeOutTime = config->autoFadeOutTime;
    fadeTotalTime = config->fadeInTime < 0.0f ? animationData->fadeInTime : config->fadeInTime;
    _pauseFadeInPlayhead = config->pauseFadeIn;
    _fadeState = -1;
    _fadedIn = false;
    _weighedSinceFadeIn = false;
    _fadeEventsPending = true;
    _fadeTime = 0.0;
    _fadeProgress = fadeTotalTime <= 0.0f ? 1.0f : 0.0f;
    _time = 0.0;
    _boneMask = config->boneMask;
    buildChannels();
}

void AnimationState::buildChannels() {
    _boneChannels.clear();
    _slotChannels.clear();
    _deformChannels.clear();
    _constraintChannels.clear();
    _poseBones.clear();
    _poseSlots.clear();
    _poseDisplaySlots.clear();
    _poseColourSlots.clear();
    _poseMeshes.clear();
    const DragonBonesData* data = _armature->getArmatureData()->parent;
    const float frameRate = static_cast<float>(_armature->getArmatureData()->frameRate);
    // One channel per timeline of the kinds asked for, on targets the mask lets through.
    auto slotFilter = [this](const std::string& name) {
        Slot* slot = _armature->getSlot(name);
        return slot && (!slot->getParent() || containsBoneMask(slot->getParent()->getName())) ? slot : nullptr;
    };
    auto collect = [&](const auto& timelines, auto findTarget, std::initializer_list<TimelineType> kinds, auto& into) {
        for (const auto& entry : timelines) {
            auto* target = findTarget(entry.first);
            if (!target) continue;
            for (const TimelineData* timeline : entry.second) {
                if (std::find(kinds.begin(), kinds.end(), timeline->type) == kinds.end()) continue;
                typename std::decay_t<decltype(into)>::value_type channel;
                channel.type = timeline->type;
                channel.sampler.init(data, _animationData, timeline, frameRate);
                channel.setTarget(target);
                into.push_back(channel);
            }
        }
    };
    collect(_animationData->boneTimelines,
            [this](const std::string& name) { return containsBoneMask(name) ? _armature->getBone(name) : nullptr; },
            {TimelineType::BoneTranslate, TimelineType::BoneRotate, TimelineType::BoneScale}, _boneChannels);
    for (BoneChannel& channel : _boneChannels) channel.targetIndex = channel.target->_index;
    groupBoneTimings();
    collect(_animationData->slotTimelines,
            [this](const std::string& name) {
                Slot* slot = _armature->getSlot(name);
                return slot && (!slot->getParent() || containsBoneMask(slot->getParent()->getName())) ? slot : nullptr;
            },
            {TimelineType::SlotDisplay, TimelineType::SlotColor}, _slotChannels);
    collect(_animationData->slotTimelines, slotFilter, {TimelineType::SlotDeform}, _deformChannels);
    collect(_animationData->constraintTimelines,
            [this](const std::string& name) -> IKConstraint* {
                for (Constraint* constraint : _armature->getConstraints()) {
                    if (constraint->getConstraintData()->name == name) return dynamic_cast<IKConstraint*>(constraint);
                }
                return nullptr;
            },
            {TimelineType::IKConstraint}, _constraintChannels);
    _zOrderSampler = TimelineSampler();
    if (_animationData->zOrderTimeline) {
        _zOrderSampler.init(data, _animationData, _animationData->zOrderTimeline, frameRate);
    }
    // Until its fade-in completes, a state that resets to the pose draws the bones it does
    // not animate towards their set-up pose with its weight; a new mask starts that over.
    if (resetToPose) {
        for (Bone* bone : _armature->getBones()) {
            if (containsBoneMask(bone->getName()) && !_animationData->getBoneTimelines(bone->getName())) {
                _poseBones.push_back(bone);
            }
        }
        for (Slot* slot : _armature->getSlots()) {
            if (!slotFilter(slot->getName())) continue;
            const std::vector<TimelineData*>* timelines = _animationData->getSlotTimelines(slot->getName());
            auto keys = [timelines](TimelineType type) {
                return timelines && std::any_of(timelines->begin(), timelines->end(),
                                                [type](const TimelineData* timeline) { return timeline->type == type; });
            };
            if (!timelines) _poseSlots.push_back(slot);
            if (!keys(TimelineType::SlotDisplay)) _poseDisplaySlots.push_back(slot);
            if (!keys(TimelineType::SlotColor)) _poseColourSlots.push_back(slot);
            const bool deformed = std::any_of(_deformChannels.begin(), _deformChannels.end(),
                                              [slot](const SlotChannel& channel) { return channel.target == slot; });
            if (!deformed && slot->_deformVertices) _poseMeshes.push_back(slot);
        }
    }
    if (_poseMeshesSettled) {
        _poseMeshesSettled = false;
        _settlePoseMeshes();
    }
}

void AnimationState::_settlePoseMeshes() {
    if (_poseMeshesSettled) return;
    _poseMeshesSettled = true;
    // Only a mesh some timeline has already given offsets to is drawn undeformed.
    _poseMeshes.erase(std::remove_if(_poseMeshes.begin(), _poseMeshes.end(),
                                     [](const Slot* slot) { return slot->_deformVertices->vertices.empty(); }),
                      _poseMeshes.end());
}

void AnimationState::groupBoneTimings() {
    _timings.clear();
    for (std::size_t i = 0; i < _boneChannels.size(); ++i) {
        BoneChannel& channel = _boneChannels[i];
        std::size_t found = 0;
        while (found < _timings.size() && !_boneChannels[_timings[found].lead].sampler.sameTiming(channel.sampler)) {
            ++found;
        }
        if (found == _timings.size()) {
            Timing timing;
            timing.lead = i;
            _timings.push_back(timing);
        }
        channel.timing = static_cast<unsigned int>(found);
    }
}

void AnimationState::queueEvent(const char* type) {
    IArmatureProxy* proxy = _armature->getProxy();
    DragonBones* runtime = _armature->_dragonBones;
    if (!proxy || !runtime || !proxy->hasDBEventListener(type)) {
        return;
    }
    EventObject* event = BaseObject::borrowObject<EventObject>();
    event->type = type;
    event->armature = _armature;
    event->animationState = this;
    event->time = static_cast<float>(_currentTime);
    runtime->bufferEvent(event);
}

void AnimationState::advanceFade(float passedTime) {
    if (_fadeEventsPending) {
        _fadeEventsPending = false;
        queueEvent(_fadeState < 0 ? EventObject::FADE_IN : EventObject::FADE_OUT);
    }
    if (_fadeState == 0) {
        // A state faded in reports its fade-in complete again each advance until it has
        // had weight in one, as the DragonBones runtime reports it for a state given none.
        if (_fadedIn && !_weighedSinceFadeIn) queueEvent(EventObject::FADE_IN_COMPLETE);
        _weighedSinceFadeIn = _weighedSinceFadeIn || (_fadedIn && weight != 0.0f);
        return;
    }
    _fadeTime += passedTime;
    if (_fadeState < 0) {
        _fadeProgress = fadeTotalTime <= 0.0f ? 1.0f : static_cast<float>(std::min(1.0, _fadeTime / fadeTotalTime));
        if (_fadeProgress >= 1.0f) {
            _fadeState = 0;
            _fadedIn = true;
            _dropPoseBones = true;  // they still draw this frame, at full weight
            queueEvent(EventObject::FADE_IN_COMPLETE);
            _weighedSinceFadeIn = weight != 0.0f;
        }
        return;
    }
    const float progress = fadeTotalTime <= 0.0f ? 1.0f : static_cast<float>(std::min(1.0, _fadeTime / fadeTotalTime));
    _fadeProgress = _fadeStartWeight * (1.0f - progress);
    // One told to fade out before its fade-in began has no weight to lose: it is gone at once.
    if (progress >= 1.0f || _fadeProgress <= 0.0f) {
        _fadeProgress = 0.0f;
        _fadeOutReported = true;
        queueEvent(EventObject::FADE_OUT_COMPLETE);
    }
}

void AnimationState::advanceTime(float passedTime, float) {
    // Fades go by the animation's time whatever the state's own time scale, and forward
    // when it plays backwards, as the DragonBones runtime fades.
    const float fadeTime = std::fabs(passedTime);
    // The time scale the state was played with is kept in double precision until it is changed.
    const double scaledTime = static_cast<double>(passedTime) *
                              (timeScale == static_cast<float>(_dataTimeScale) ? _dataTimeScale : timeScale);
    passedTime = static_cast<float>(scaledTime);
    _fadeEndedBefore = _dropPoseBones;
    if (_dropPoseBones) {
        _dropPoseBones = false;
        _poseBones.clear();
        _poseSlots.clear();
        _poseDisplaySlots.clear();
        _poseColourSlots.clear();
        _poseMeshes.clear();
    }
    const bool wasFadingOut = _fadeState > 0;
    const bool wasFadingIn = _fadeState < 0;
    const double timeBefore = _currentTime;
    advanceFade(fadeTime);
    // The playhead rests while the state fades in (and, when asked, while it fades out).
    // A state that has completed rests too, whatever its time scale turns to.
    const bool playheadMoves = _playing && !(_fadeState < 0 && _pauseFadeInPlayhead) &&
                               !(wasFadingOut && _pauseFadeOutPlayhead) && !(_duration > 0.0f && isCompleted());
    if (playheadMoves) {
        _time += scaledTime;
    }
    const bool firstUpdate = !_updated;
    _updated = true;
    unsigned int previousPlayTimes = _currentPlayTimes;
    // Played backwards past its start, a state goes round from its end as the DragonBones
    // runtime plays it, counting the passes it went back through; its last ends at the start.
    const double time = _time + _position;
    const double duration = _preciseDuration;
    if (duration <= 0.0) {
        _currentTime = 0.0;
        _currentPlayTimes = playTimes > 0 ? playTimes : 0;
    } else if (playTimes > 0 && std::fabs(time) >= duration * playTimes) {
        _currentTime = time < 0.0 ? 0.0 : duration;
        _currentPlayTimes = playTimes;
    } else {
        _currentPlayTimes = static_cast<unsigned int>(std::fabs(time) / duration);
        _currentTime = std::fmod(time, duration);
        if (_currentTime < 0.0) _currentTime += duration;
    }
    // A state of no duration whose playhead is first let go backwards leaves its start as the
    // DragonBones runtime plays it: it starts, and poses its bones, though its time stays at 0.
    // (Played backwards later, it stays where it is.)
    const bool leavesStartBackwards = playheadMoves && !_startDecided && _duration <= 0.0f && passedTime < 0.0f;
    _leftStartBackwards = leavesStartBackwards;
    _restsThisFrame = !firstUpdate && wasFadingIn && _fadeState == 0 && _currentTime == timeBefore &&
                      !leavesStartBackwards;
    if (_turnsFolded && _currentTime != _foldedAt) {
        _turnsFolded = false;
    }
    if (firstUpdate) {
        // A state played from a time reports no loop it starts past, nor a completion it
        // starts at, as the DragonBones runtime plays it: it never played through them. (A
        // state of no duration completes as argued below.)
        previousPlayTimes = _currentPlayTimes;
        _completeSent = _duration > 0.0f && isCompleted();
    }
    // A state starts in the first advance its playhead is free in, if that is its first
    // advance or its time moves in it; otherwise it never reports a start, as the DragonBones
    // runtime plays it: so one of no duration, whose time never moves, faded in with its
    // playhead held (unless let go backwards), or one whose time scale is nothing when its
    // fade-in completes.
    _startedLate = false;
    if (!_started && !_startDecided && playheadMoves) {
        _startDecided = true;
        if (firstUpdate || (_duration > 0.0f && passedTime != 0.0f) || leavesStartBackwards) {
            _started = true;
            queueEvent(EventObject::START);
            // Started later (played after a stop from its start), it reports no loop nor
            // completion its first moving advance goes past, as the reference runtime plays it.
            if (!firstUpdate) {
                _startedLate = true;
                previousPlayTimes = _currentPlayTimes;
                _completeSent = _duration > 0.0f && isCompleted();
            }
        }
    }
    // Actions between the last run and now. A loop runs to the animation's end and goes on
    // from the start (the last loop ends at the end). The loop is reported as the DragonBones
    // runtime reports it: once the new loop's first moment has run its actions, or before
    // any action when the animation has none but at its start.
    const bool looped = _currentPlayTimes != previousPlayTimes && _duration > 0.0f;
    const double frameRate = _armature->getArmatureData()->frameRate;
    const bool first = _lastActionTime < 0.0;
    // Freed only later (its fade-in completing), a state runs its first actions once its time
    // moves, as the DragonBones runtime does: a time scale of nothing holds them back.
    const bool actionsFree = playheadMoves && actionEnabled && !(first && !firstUpdate && passedTime == 0.0f);
    // Played backwards, a state runs no action.
    // A state whose own time scale is below nothing runs its actions as played backwards
    // whichever way its time goes (below); the armature's time scale alone does not.
    const bool runsActions = actionsFree && passedTime >= 0.0f && timeScale >= 0.0f;
    bool loopReported = false;
    // Played backwards by its own time scale, a state reports a loop after the start's actions.
    const bool downByOwnScale = timeScale < 0.0f;
    if (looped && actionsOnlyAtStart() && !downByOwnScale) {
        queueEvent(EventObject::LOOP_COMPLETE);
        loopReported = true;
    }
    // Played forwards from behind its start (after playing backwards past it), a state's time
    // goes round from its end to its start with no pass counted: its actions go round as in a
    // loop, but no loop is reported; none run if it stays in one moment.
    bool wrapsUncounted = runsActions && !first && !looped && passedTime > 0.0f && _currentTime < _lastActionTime;
    if (wrapsUncounted) {
        const std::vector<double>& moments = actionMoments();
        wrapsUncounted = momentAt(moments, _lastActionTime * frameRate) != momentAt(moments, _currentTime * frameRate);
    }
    const bool goesRound = looped || wrapsUncounted;
    if (runsActions && goesRound && !first) {
        runActions(_lastActionTime * frameRate, endFrame(), false);
    }
    if (runsActions && !(looped && isCompleted() && !first)) {
        // The first run starts where the play starts, that moment's actions included, or
        // at the start of the loop the first advance went round into.
        const double startFrame = _position * frameRate;
        const bool wrappedFirst = first && _currentTime * frameRate < startFrame;
        double from = first ? (wrappedFirst ? 0.0 : startFrame) : goesRound ? 0.0 : _lastActionTime * frameRate;
        // A start on a moment runs it, one just past it does not: the start is told apart in
        // seconds, where in frames it may round onto the moment.
        bool includeStart = first && startsOn(std::round(startFrame));
        if (goesRound && !first) {
            runActions(0.0, 0.0, true);
            if (looped && !loopReported) queueEvent(EventObject::LOOP_COMPLETE);
            loopReported = loopReported || looped;
            from = 0.0;
            includeStart = false;
        }
        if (wrappedFirst) {
            // Gone round past the end in its first advance, a state runs the moments after the
            // one it started in, round to the one it reached: none if that is the same.
            runActionsRoundUp(startFrame, true, _currentTime * frameRate, false);
        } else {
            runActions(from, _currentTime * frameRate, includeStart);
        }
    }
    if (actionsFree && timeScale < 0.0f) {
        runActionsDown(first ? _position * frameRate : _lastActionTime * frameRate, _currentTime * frameRate, first,
                       looped, loopReported);
    } else if (actionsFree && passedTime < 0.0f) {
        const double startFrame = _position * frameRate;
        if (actionsOnlyAtStart()) {
            // As forwards: the start's actions run after the loop is reported, or when the
            // play starts on them; the last pass, ending at the start, runs none.
            if (looped && !isCompleted()) runActions(0.0, 0.0, true);
            else if (first) runActions(startFrame, startFrame, true);
        } else {
            runActionsRoundUp(first ? startFrame : _lastActionTime * frameRate, first, _currentTime * frameRate, looped);
        }
    }
    if (looped && !loopReported) {
        queueEvent(EventObject::LOOP_COMPLETE);
    }
    if (actionsFree) {
        _lastActionTime = _currentTime;
    }
    // A state reports its completion once started. One of no duration is complete from its
    // first frame and reports none, as the DragonBones runtime plays it: it plays no pass.
    if (isCompleted() && !_completeSent && _started && _duration > 0.0f) {
        _completeSent = true;
        queueEvent(EventObject::COMPLETE);
    }
}

// Played backwards by its own time scale, a state runs the actions of each moment it leaves going
// down, as the DragonBones runtime does, whichever way its time goes: from the moment it left,
// down and round from the end (reporting the loop there), to just above the moment it reached;
// all of them, round to the one it left, when a loop went round in between; none when it stays
// in one moment.
void AnimationState::runActionsDown(double fromFrame, double toFrame, bool first, bool looped, bool& loopReported) {
    const std::vector<double>& moments = actionMoments();
    if (moments.empty()) return;
    const long from = momentAt(moments, fromFrame);
    long to = momentAt(moments, toFrame);
    if (isCompleted()) {
        // The last pass ends where its time stops, at the start or at the end: there a moment
        // at the end is reached, not gone past, and no loop goes round.
        looped = false;
        to = momentAt(moments, toFrame, false);
    }
    // On the first advance a lone moment the play starts on runs.
    const bool startsOnLone = first && moments.size() == 1 && from == 0 && startsOn(moments[0]);
    if (from == to && !looped && !startsOnLone) return;
    const long last = static_cast<long>(moments.size()) - 1;
    for (long k = from;;) {
        if (k >= 0) runActions(moments[static_cast<std::size_t>(k)], moments[static_cast<std::size_t>(k)], true);
        if (k < 0) {
            // Round from the end.
            k = last;
            if (looped && !loopReported) {
                queueEvent(EventObject::LOOP_COMPLETE);
                loopReported = true;
            }
        } else {
            --k;
        }
        if (k == to) break;
    }
}

// Read once per play: the animation's action timeline does not change while it plays.
const std::vector<double>& AnimationState::actionMoments() const {
    if (_actionMomentsKnown) return _actionMoments;
    _actionMomentsKnown = true;
    std::vector<double>& moments = _actionMoments;
    moments.clear();
    const TimelineData* timeline = _animationData->actionTimeline;
    const ArmatureData* armatureData = _armature->getArmatureData();
    if (!timeline || !armatureData) return moments;
    TimelineSampler frames;
    frames.init(armatureData->parent, _animationData, timeline, static_cast<float>(armatureData->frameRate));
    // A key frame without actions is no moment.
    for (unsigned int k = 0; k < frames.keyFrameCount(); ++k) {
        if (frames.frameField(k, 1) > 0) moments.push_back(frames.frameField(k, 0));
    }
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    return moments;
}

long AnimationState::momentAt(const std::vector<double>& moments, double frame, bool endInLastFrame) const {
    // The end of the animation stands in its last frame: a moment at the end is only ever gone past.
    const double lastFrame = endFrame();
    if (endInLastFrame && lastFrame > 0.0 && frame >= lastFrame) frame = std::nextafter(lastFrame, 0.0);
    long found = -1;
    while (found + 1 < static_cast<long>(moments.size()) && moments[static_cast<std::size_t>(found + 1)] <= frame) {
        ++found;
    }
    return found;
}

void AnimationState::runActionsRoundUp(double fromFrame, bool fromStart, double toFrame, bool looped) {
    // The last pass ends at the start and runs nothing more.
    if (isCompleted()) return;
    const std::vector<double>& moments = actionMoments();
    if (moments.empty()) return;
    const long to = momentAt(moments, toFrame);
    const long from = momentAt(moments, fromFrame);
    // A play starting on a moment runs that moment's actions too.
    const bool fromIncluded = fromStart && from >= 0 && startsOn(moments[static_cast<std::size_t>(from)]);
    // Staying in one moment runs nothing, unless a loop went round in between: then all run.
    if (from == to && !fromIncluded && !looped) return;
    // From the moment after the one it left, on round (through "before the first") to the one
    // it reached.
    const long count = static_cast<long>(moments.size()) + 1;  // the moments and "before the first"
    long k = fromIncluded ? from : (from + 2) % count - 1;
    for (;; k = (k + 2) % count - 1) {
        if (k >= 0) runActions(moments[static_cast<std::size_t>(k)], moments[static_cast<std::size_t>(k)], true);
        if (k == to) break;
    }
}

bool AnimationState::startsOn(double frame) const {
    const double frameRate = _armature->getArmatureData()->frameRate;
    // Callers pass a frame at or before the start in frames: the start is on it unless past it in seconds.
    return frameRate > 0.0 && !(_position > frame / frameRate);
}

bool AnimationState::actionsOnlyAtStart() const {
    const std::vector<double>& moments = actionMoments();
    return moments.empty() || (moments.size() == 1 && moments[0] == 0.0);
}

double AnimationState::endFrame() const {
    // The duration in seconds is rounded and would fall short of the end in whole frames.
    return std::round(static_cast<double>(_duration) * _armature->getArmatureData()->frameRate * 1000.0) / 1000.0;
}

int AnimationState::runActions(double fromFrame, double toFrame, bool includeStart) {
    const TimelineData* timeline = _animationData->actionTimeline;
    const ArmatureData* armatureData = _armature->getArmatureData();
    if (!timeline || !armatureData) {
        return 0;
    }
    int run = 0;
    TimelineSampler frames;
    frames.init(armatureData->parent, _animationData, timeline, static_cast<float>(armatureData->frameRate));
    for (unsigned int k = 0; k < frames.keyFrameCount(); ++k) {
        const double position = frames.frameField(k, 0);
        const bool inside = includeStart ? position >= fromFrame && position <= toFrame
                                         : position > fromFrame && position <= toFrame;
        if (!inside) continue;
        const int count = frames.frameField(k, 1);
        for (int i = 0; i < count; ++i) {
            const int index = frames.frameField(k, 2 + static_cast<unsigned int>(i));
            if (index >= 0 && static_cast<std::size_t>(index) < armatureData->actions.size()) {
                runAction(*armatureData->actions[static_cast<std::size_t>(index)]);
                ++run;
            }
        }
    }
    return run;
}

void AnimationState::runAction(const ActionData& action) {
    if (action.type == ActionType::Play) {
        Slot* slot = action.slot ? _armature->getSlot(action.slot->name) : nullptr;
        // The slot may not have shown its display yet in the armature's first frame.
        Armature* target = slot ? slot->getShownChildArmature() : _armature;
        if (target && target->getAnimation()) {
            target->getAnimation()->fadeIn(action.name);
        }
        return;
    }
    const char* type = action.type == ActionType::Sound ? EventObject::SOUND_EVENT : EventObject::FRAME_EVENT;
    IArmatureProxy* proxy = _armature->getProxy();
    DragonBones* runtime = _armature->_dragonBones;
    const bool heard = proxy && proxy->hasDBEventListener(type);
    const bool managerHears = action.type == ActionType::Sound && runtime && runtime->getEventManager() &&
                              runtime->getEventManager()->hasDBEventListener(type);
    if (!runtime || (!heard && !managerHears)) {
        return;
    }
    EventObject* event = BaseObject::borrowObject<EventObject>();
    event->type = type;
    event->name = action.name;
    event->armature = _armature;
    event->animationState = this;
    event->actionData = &action;
    event->data = action.data;
    event->time = static_cast<float>(_currentTime);
    event->bone = action.bone ? _armature->getBone(action.bone->name) : nullptr;
    event->slot = action.slot ? _armature->getSlot(action.slot->name) : nullptr;
    runtime->bufferEvent(event);
}

bool AnimationState::isCompleted() const {
    return playTimes > 0 && _currentPlayTimes >= playTimes;
}

void AnimationState::setCurrentTime(float value) {
    const float total = _duration * static_cast<float>(playTimes == 0 ? 1 : playTimes);
    _time = static_cast<double>(std::max(0.0f, std::min(value, playTimes == 0 ? value : total))) - _position;
    _completeSent = false;
}

void AnimationState::play() {
    _playing = true;
    // Played, the playhead runs even while the state still fades in or out, as the reference
    // runtime plays it: a state stopped in its fade and played again starts there and then.
    _pauseFadeInPlayhead = false;
    _pauseFadeOutPlayhead = false;
}

void AnimationState::stop() {
    _playing = false;
}

void AnimationState::fadeOut(float fadeOutTime, bool pausePlayhead) {
    // A state fading out goes on as it is, unless told to be gone sooner than it would be:
    // then it fades from where it is over the shorter time, reporting no second fade-out.
    const bool fadingOut = _fadeState > 0;
    if (fadingOut && std::max(0.0f, fadeOutTime) >= fadeTotalTime - static_cast<float>(_fadeTime)) {
        return;
    }
    _fadeStartWeight = _fadeProgress;
    _fadeState = 1;
    // Only rotations already sampled are folded: a state not yet advanced samples them whole.
    // A state already fading out keeps its rotations as its first fade-out left them.
    if (!fadingOut) {
        _turnsFolded = _updated;
        _foldedAt = _currentTime;
    }
    _fadeEventsPending = _fadeEventsPending || !fadingOut;
    _fadeTime = 0.0;
    fadeTotalTime = std::max(0.0f, fadeOutTime);
    _pauseFadeOutPlayhead = pausePlayhead;
    if (fadeTotalTime <= 0.0f) {
        _fadeProgress = 0.0f;
    }
}

bool AnimationState::containsBoneMask(const std::string& boneName) const {
    return _boneMask.empty() || std::find(_boneMask.begin(), _boneMask.end(), boneName) != _boneMask.end();
}

void AnimationState::addBoneMask(const std::string& boneName, bool recursive) {
    Bone* root = _armature->getBone(boneName);
    if (!root) {
        return;
    }
    auto add = [this](const std::string& value) {
        if (std::find(_boneMask.begin(), _boneMask.end(), value) == _boneMask.end()) _boneMask.push_back(value);
    };
    add(boneName);
    if (recursive) {
        for (Bone* bone : _armature->getBones()) {
            if (root->contains(bone)) add(bone->getName());
        }
    }
    buildChannels();
}

void AnimationState::removeBoneMask(const std::string& boneName, bool recursive) {
    Bone* root = _armature->getBone(boneName);
    _boneMask.erase(std::remove_if(_boneMask.begin(), _boneMask.end(),
                                   [&](const std::string& value) {
                                       if (value == boneName) return true;
                                       Bone* bone = _armature->getBone(value);
                                       return recursive && root && bone && root->contains(bone);
                                   }),
                    _boneMask.end());
    buildChannels();
}

void AnimationState::removeAllBoneMask() {
    _boneMask.clear();
    buildChannels();
}

void AnimationState::clearObject() {
    actionEnabled = true;
    additiveBlending = false;
    displayControl = true;
    resetToPose = true;
    playTimes = 1;
    layer = 0;
    timeScale = 1.0f;
    weight = 1.0f;
    autoFadeOutTime = -1.0f;
    fadeTotalTime = 0.0f;
    name.clear();
    group.clear();
    _hasPlayedOnce = false;
    _armature = nullptr;
    _animationData = nullptr;
    _boneMask.clear();
    _boneChannels.clear();
    _timings.clear();
    _slotChannels.clear();
    _deformChannels.clear();
    _constraintChannels.clear();
    _poseBones.clear();
    _poseSlots.clear();
    _poseDisplaySlots.clear();
    _poseColourSlots.clear();
    _poseMeshes.clear();
    _poseMeshesSettled = false;
    _dropPoseBones = false;
    _fadeEndedBefore = false;
    orderedKeyFrame = -1;
    _notedTime = -1.0;
    _timeMoved = false;
    _playing = true;
    _pauseFadeOutPlayhead = false;
    _pauseFadeInPlayhead = true;
    _fadeState = -1;
    _fadedIn = false;
    _weighedSinceFadeIn = false;
    _turnsFolded = false;
    _foldedAt = 0.0;
    _restsThisFrame = false;
    _leftStartBackwards = false;
    _startedLate = false;
    _fadeOutReported = false;
    _fadeEventsPending = true;
    _fadeTime = 0.0;
    _fadeProgress = 0.0f;
    _fadeStartWeight = 1.0f;
    _time = 0.0;
    _position = 0.0;
    _duration = 0.0f;
    _preciseDuration = 0.0;
    _dataTimeScale = 1.0;
    _currentTime = 0.0;
    _sampleFrameRate = 0.0f;
    _currentPlayTimes = 0;
    _started = false;
    _startDecided = false;
    _updated = false;
    _completeSent = false;
    _lastActionTime = -1.0;
    _actionMoments.clear();
    _actionMomentsKnown = false;
}

}  // namespace dragonBones
