/*
 * Runs a skeleton's animation state: an update advances it by scaled time, poses the skeleton from
 * it and computes the world transforms. Events travel from the runtime through two plain-function
 * trampolines, which find the renderer in the state's renderer object and hand them to its
 * listener sets. A listener may replace or drop the state while that state is still dispatching,
 * so calls that can dispatch keep the called state in a local or read the members again
 * afterwards. States dropped that way wait in _retiredStates until a later update or track call
 * finds their dispatch ended and frees them.
 */
#include "spine/integration/SkeletonAnimation.h"

#include "foundation/Log.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Prefetch.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/TrackEntry.h"

namespace spine {

namespace {
// One factor for the whole process; update reads it anew at each step, so a change shows from the
// next step on.
float globalTimeScale = 1.0f;

// The cast must name the type adoptState stored, SkeletonAnimation. The call is virtual, so a
// subclass sees the events too; a state detached by dropState holds null here and reports nothing.
void stateEventTrampoline(AnimationState* state, EventType kind, TrackEntry* entry, Event* event) {
    auto* animation = static_cast<SkeletonAnimation*>(state->getRendererObject());
    if (animation != nullptr) animation->handleStateEvent(entry, kind, event);
}

void trackEntryTrampoline(AnimationState* state, EventType kind, TrackEntry* entry, Event* event) {
    auto* animation = static_cast<SkeletonAnimation*>(state->getRendererObject());
    if (animation != nullptr) animation->handleTrackEntryEvent(entry, kind, event);
    // The entry's set is deleted after the handler has run, so its dispose listener is still
    // called. This happens for a detached renderer as well, or the set would leak.
    if (kind == EventType_Dispose && entry->getRendererObject() != nullptr) {
        delete static_cast<TrackEntryListenerSet*>(entry->getRendererObject());
        entry->setRendererObject(nullptr);
    }
}

// The set is made for the first listener an entry gets and reused for later ones, so a setter
// changes just its own kind. It occupies the entry's renderer object, which other code must
// therefore leave alone, until the Dispose event deletes it.
TrackEntryListenerSet* trackEntryListeners(TrackEntry* entry) {
    auto* listeners = static_cast<TrackEntryListenerSet*>(entry->getRendererObject());
    if (listeners == nullptr) {
        listeners = new TrackEntryListenerSet();
        entry->setRendererObject(listeners);
        entry->setListener(trackEntryTrampoline);
    }
    return listeners;
}

template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Setters given no entry do nothing: there is nothing to hang the listener on.
template <typename Listener>
void setEntryListener(TrackEntry* entry, Listener TrackEntryListenerSet::*kind, const Listener& listener) {
    if (entry != nullptr) trackEntryListeners(entry)->*kind = listener;
}

// The object is handed back whatever init made of it, so callers can hold one without a skeleton;
// the methods below check for that.
template <typename Init>
SkeletonAnimation* createInitialised(const Init& init) {
    auto* animation = new SkeletonAnimation();
    init(animation);
    return autoreleased(animation);
}
}  // namespace

SkeletonAnimation* SkeletonAnimation::create() { return autoreleased(new SkeletonAnimation()); }

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile, Atlas* atlas,
                                                         float scale) {
    return createInitialised([&](SkeletonAnimation* a) { a->initWithJsonFile(skeletonJsonFile, atlas, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile, float scale) {
    return createInitialised([&](SkeletonAnimation* a) { a->initWithJsonFile(skeletonJsonFile, atlasFile, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonBinaryFile, Atlas* atlas,
                                                           float scale) {
    return createInitialised([&](SkeletonAnimation* a) { a->initWithBinaryFile(skeletonBinaryFile, atlas, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonBinaryFile,
                                                           const std::string& atlasFile, float scale) {
    return createInitialised(
        [&](SkeletonAnimation* a) { a->initWithBinaryFile(skeletonBinaryFile, atlasFile, scale); });
}

void SkeletonAnimation::setGlobalTimeScale(float scale) { globalTimeScale = scale; }
float SkeletonAnimation::getGlobalTimeScale() { return globalTimeScale; }

SkeletonAnimation::~SkeletonAnimation() {
    _listeners = TrackEntryListenerSet();
    dropState();
    // No later call can free what is still retired, so none may stay behind.
    freeRetiredStates(true);
}

void SkeletonAnimation::dropState() {
    if (_state == nullptr) return;
    AnimationState* state = _state;
    const bool ownsData = _ownsStateData;
    // The members are cleared before the state is touched, so whatever runs during the teardown
    // already finds no current state.
    _state = nullptr;
    _ownsStateData = false;
    // Detached first: what the state still reports (its cleared entries, the rest of a
    // queue being dispatched) reaches no listener of this renderer.
    state->setRendererObject(nullptr);
    if (state->isDispatching()) {
        // Its entries end and dispose through the queue being dispatched.
        state->clearTracks();
        // The ownership flag travels with the state, because _ownsStateData will describe its
        // successor.
        _retiredStates.push_back({state, ownsData});
        return;
    }
    freeState(state, ownsData);
}

void SkeletonAnimation::freeState(AnimationState* state, bool ownsData) {
    _silenced = true;
    // Clearing before the delete lets the entries report Dispose, which is where
    // trackEntryTrampoline deletes their listener sets.
    state->clearTracks();
    _silenced = false;
    // Read while the state still exists, and deleted after it because the state refers to its
    // data. Data supplied by a caller gives null here and is left alone.
    AnimationStateData* data = ownsData ? state->getData() : nullptr;
    delete state;
    delete data;
}

void SkeletonAnimation::freeRetiredStates(bool all) {
    std::vector<RetiredState> retired;
    // Walking a local copy allows states that are still dispatching to be pushed back onto the
    // member without disturbing the loop.
    retired.swap(_retiredStates);
    for (const RetiredState& r : retired) {
        if (all || !r.state->isDispatching()) {
            freeState(r.state, r.ownsData);
        } else {
            _retiredStates.push_back(r);
        }
    }
}

TrackEntry* SkeletonAnimation::entryOfCurrentState(const AnimationState* called, TrackEntry* entry) {
    // Comparing addresses is enough: a state dropped during its own dispatch stays allocated in
    // _retiredStates, so a successor cannot have taken its address.
    if (called == _state) return entry;
    freeRetiredStates();
    return nullptr;
}

void SkeletonAnimation::dropSkeleton() {
    // The state's data refers to the skeleton data that is about to go.
    dropState();
    SkeletonRenderer::dropSkeleton();
}

// Overwrites _state without freeing it, so callers must have run dropState first.
void SkeletonAnimation::adoptState(AnimationState* state) {
    _state = state;
    _state->setRendererObject(this);
    _state->setListener(stateEventTrampoline);
}

void SkeletonAnimation::initialize() {
    SkeletonRenderer::initialize();
    if (_skeleton == nullptr) return;
    dropState();
    // Has to follow dropState, which resets the flag. The data is made here for this state alone,
    // so it is freed along with it.
    _ownsStateData = true;
    adoptState(new AnimationState(new AnimationStateData(_skeleton->getData())));
}

void SkeletonAnimation::update(float dt) {
    freeRetiredStates();
    if (_skeleton == nullptr || _paused || _state == nullptr) return;
    // The factors multiply: with _timeScale 2, a global scale of 0.25 and dt 0.02, the step is
    // 0.01 s.
    const float scaled = _timeScale * globalTimeScale * dt;
    // A skeleton owned elsewhere is posed below, but its own time is not advanced from here.
    if (_ownsSkeleton) _skeleton->update(scaled);
    _state->update(scaled);
    // Each step reads the members anew: a listener may have replaced or dropped the state
    // and the skeleton.
    if (_state != nullptr && _skeleton != nullptr) _state->apply(*_skeleton);
    // Runs even when a listener has dropped the state, as long as there is a skeleton.
    if (_skeleton != nullptr) _skeleton->updateWorldTransform();
    // A state let go of during this step has normally finished dispatching by now; if this update
    // was itself called from a listener, that state stays retired for a later call.
    freeRetiredStates();
}

// Stages are meant to run in rising order, since each follows pointers that the one before it
// fetched: stage 1 reads _skeleton and _state out of the object, and stage 2 reads through them.
void SkeletonAnimation::prefetchForUpdate(int stage) const {
    switch (stage) {
        case 0:
            prefetchObject(this);
            break;
        case 1:
            prefetchObject(_skeleton);
            prefetchObject(_state);
            break;
        case 2:
            if (_skeleton != nullptr) _skeleton->prefetchPose();
            if (_state != nullptr) _state->prefetchTracks(0);
            break;
        default:
            if (_state != nullptr) _state->prefetchTracks(1);
            break;
    }
}

// The new state starts with empty tracks, even when given the data already in use. Data that no
// state here owns remains the caller's to free, and must outlive the state.
void SkeletonAnimation::setAnimationStateData(AnimationStateData* stateData) {
    if (stateData == nullptr) return;
    // Data a state made for itself (the current one, or one a listener let go of) moves
    // to the new state: the old one would free it under the new one.
    const bool owned = takeOwnedStateData(stateData);
    dropState();
    // Set after dropState, which would reset it to false.
    _ownsStateData = owned;
    adoptState(new AnimationState(stateData));
}

// Clears the flag on every state that holds this data, current or retired, so that only the new
// state will free it.
bool SkeletonAnimation::takeOwnedStateData(const AnimationStateData* stateData) {
    bool owned = false;
    if (_ownsStateData && _state != nullptr && _state->getData() == stateData) {
        _ownsStateData = false;
        owned = true;
    }
    for (RetiredState& r : _retiredStates) {
        if (r.ownsData && r.state->getData() == stateData) {
            r.ownsData = false;
            owned = true;
        }
    }
    return owned;
}

// Writes to the state's data, not to the state, so data shared through setAnimationStateData
// changes for its other users too. Without a state the mix is not remembered for a later one.
void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, double duration) {
    if (_state != nullptr) {
        _state->getData()->setMix(String(fromAnimation.c_str()), String(toAnimation.c_str()), duration);
    }
}

Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    if (_skeleton == nullptr) return nullptr;
    return _skeleton->getData()->findAnimation(String(name.c_str()));
}

// Returns null for a missing skeleton, state or animation name, and also when a listener let go of
// the state during the call, so callers must check before using the entry.
TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (_skeleton == nullptr) return nullptr;
    Animation* animation = findAnimation(name);
    if (animation == nullptr) {
        kite::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    if (_state == nullptr) return nullptr;
    // Kept in a local because a listener running inside the call may change _state; the
    // comparisons below need the state that was really called.
    AnimationState* state = _state;
    TrackEntry* entry = state->setAnimation(static_cast<size_t>(trackIndex), animation, loop);
    // The new pose shows before the next update (unless a listener let go of the state).
    if (state == _state) _state->apply(*_skeleton);
    return entryOfCurrentState(state, entry);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, double delay) {
    if (_skeleton == nullptr) return nullptr;
    Animation* animation = findAnimation(name);
    if (animation == nullptr) {
        kite::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    if (_state == nullptr) return nullptr;
    AnimationState* state = _state;
    // The inner call finishes before entryOfCurrentState compares, so a replacement made by one of
    // its listeners is noticed. Unlike setAnimation, nothing is applied here: the pose waits for
    // the next update.
    return entryOfCurrentState(state, state->addAnimation(static_cast<size_t>(trackIndex), animation, loop, delay));
}

// Needs neither a skeleton nor an animation name, only a state.
TrackEntry* SkeletonAnimation::setEmptyAnimation(int trackIndex, double mixDuration) {
    if (_state == nullptr) return nullptr;
    AnimationState* state = _state;
    return entryOfCurrentState(state, state->setEmptyAnimation(static_cast<size_t>(trackIndex), mixDuration));
}

void SkeletonAnimation::setEmptyAnimations(double mixDuration) {
    if (_state != nullptr) _state->setEmptyAnimations(mixDuration);
    // Listeners run by the call above may have dropped the state, and no entry is returned whose
    // check would free it.
    freeRetiredStates();
}

TrackEntry* SkeletonAnimation::addEmptyAnimation(int trackIndex, double mixDuration, double delay) {
    if (_state == nullptr) return nullptr;
    AnimationState* state = _state;
    return entryOfCurrentState(state,
                               state->addEmptyAnimation(static_cast<size_t>(trackIndex), mixDuration, delay));
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) {
    // A negative index would turn into a huge size_t in the cast below, so it is answered as an
    // empty track.
    if (_state == nullptr || trackIndex < 0) return nullptr;
    return _state->getCurrent(static_cast<size_t>(trackIndex));
}

void SkeletonAnimation::clearTracks() {
    if (_state != nullptr) _state->clearTracks();
    freeRetiredStates();
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    // A negative index is ignored, for the same reason as in getCurrent.
    if (_state != nullptr && trackIndex >= 0) _state->clearTrack(static_cast<size_t>(trackIndex));
    freeRetiredStates();
}

void SkeletonAnimation::handleStateEvent(TrackEntry* entry, int kind, Event* event) {
    _listeners.dispatch(entry, kind, event);
}

void SkeletonAnimation::handleTrackEntryEvent(TrackEntry* entry, int kind, Event* event) {
    auto* listeners = static_cast<TrackEntryListenerSet*>(entry->getRendererObject());
    // _silenced is set while freeState clears a state's tracks; entries then go through Dispose
    // without their listeners hearing of it.
    if (listeners != nullptr && !_silenced) listeners->dispatch(entry, kind, event);
}

void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, const EntryListener& listener) {
    setEntryListener(entry, &TrackEntryListenerSet::startListener, listener);
}

void SkeletonAnimation::setTrackInterruptListener(TrackEntry* entry, const EntryListener& listener) {
    setEntryListener(entry, &TrackEntryListenerSet::interruptListener, listener);
}

void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, const EntryListener& listener) {
    setEntryListener(entry, &TrackEntryListenerSet::endListener, listener);
}

// This is the last listener call an entry makes: trackEntryTrampoline deletes the whole set as
// soon as it returns.
void SkeletonAnimation::setTrackDisposeListener(TrackEntry* entry, const EntryListener& listener) {
    setEntryListener(entry, &TrackEntryListenerSet::disposeListener, listener);
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, const EntryListener& listener) {
    setEntryListener(entry, &TrackEntryListenerSet::completeListener, listener);
}

void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, const EntryEventListener& listener) {
    setEntryListener(entry, &TrackEntryListenerSet::eventListener, listener);
}

}  // namespace spine
