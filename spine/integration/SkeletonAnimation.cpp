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
float globalTimeScale = 1.0f;

void stateEventTrampoline(AnimationState* state, EventType kind, TrackEntry* entry, Event* event) {
    auto* animation = static_cast<SkeletonAnimation*>(state->getRendererObject());
    if (animation != nullptr) animation->handleStateEvent(entry, kind, event);
}

void trackEntryTrampoline(AnimationState* state, EventType kind, TrackEntry* entry, Event* event) {
    auto* animation = static_cast<SkeletonAnimation*>(state->getRendererObject());
    if (animation != nullptr) animation->handleTrackEntryEvent(entry, kind, event);
    if (kind == EventType_Dispose && entry->getRendererObject() != nullptr) {
        delete static_cast<TrackEntryListenerSet*>(entry->getRendererObject());
        entry->setRendererObject(nullptr);
    }
}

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
}

void SkeletonAnimation::dropState() {
    if (_state == nullptr) return;
    _silenced = true;
    _state->clearTracks();
    _silenced = false;
    AnimationStateData* data = _ownsStateData ? _state->getData() : nullptr;
    delete _state;
    delete data;
    _state = nullptr;
    _ownsStateData = false;
}

void SkeletonAnimation::dropSkeleton() {
    // The state's data refers to the skeleton data that is about to go.
    dropState();
    SkeletonRenderer::dropSkeleton();
}

void SkeletonAnimation::adoptState(AnimationState* state) {
    _state = state;
    _state->setRendererObject(this);
    _state->setListener(stateEventTrampoline);
}

void SkeletonAnimation::initialize() {
    SkeletonRenderer::initialize();
    if (_skeleton == nullptr) return;
    dropState();
    _ownsStateData = true;
    adoptState(new AnimationState(new AnimationStateData(_skeleton->getData())));
}

void SkeletonAnimation::update(float dt) {
    if (_skeleton == nullptr || _paused || _state == nullptr) return;
    const float scaled = _timeScale * globalTimeScale * dt;
    if (_ownsSkeleton) _skeleton->update(scaled);
    _state->update(scaled);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
}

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

void SkeletonAnimation::setAnimationStateData(AnimationStateData* stateData) {
    if (stateData == nullptr) return;
    dropState();
    _ownsStateData = false;
    adoptState(new AnimationState(stateData));
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration) {
    if (_state != nullptr) {
        _state->getData()->setMix(String(fromAnimation.c_str()), String(toAnimation.c_str()), duration);
    }
}

Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    if (_skeleton == nullptr) return nullptr;
    return _skeleton->getData()->findAnimation(String(name.c_str()));
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (_skeleton == nullptr) return nullptr;
    Animation* animation = findAnimation(name);
    if (animation == nullptr) {
        kite::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    if (_state == nullptr) return nullptr;
    TrackEntry* entry = _state->setAnimation(static_cast<size_t>(trackIndex), animation, loop);
    // The new pose shows before the next update.
    _state->apply(*_skeleton);
    return entry;
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    if (_skeleton == nullptr) return nullptr;
    Animation* animation = findAnimation(name);
    if (animation == nullptr) {
        kite::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    if (_state == nullptr) return nullptr;
    return _state->addAnimation(static_cast<size_t>(trackIndex), animation, loop, delay);
}

TrackEntry* SkeletonAnimation::setEmptyAnimation(int trackIndex, float mixDuration) {
    return _state != nullptr ? _state->setEmptyAnimation(static_cast<size_t>(trackIndex), mixDuration) : nullptr;
}

void SkeletonAnimation::setEmptyAnimations(float mixDuration) {
    if (_state != nullptr) _state->setEmptyAnimations(mixDuration);
}

TrackEntry* SkeletonAnimation::addEmptyAnimation(int trackIndex, float mixDuration, float delay) {
    return _state != nullptr ? _state->addEmptyAnimation(static_cast<size_t>(trackIndex), mixDuration, delay)
                             : nullptr;
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) {
    if (_state == nullptr || trackIndex < 0) return nullptr;
    return _state->getCurrent(static_cast<size_t>(trackIndex));
}

void SkeletonAnimation::clearTracks() {
    if (_state != nullptr) _state->clearTracks();
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (_state != nullptr && trackIndex >= 0) _state->clearTrack(static_cast<size_t>(trackIndex));
}

void SkeletonAnimation::handleStateEvent(TrackEntry* entry, int kind, Event* event) {
    _listeners.dispatch(entry, kind, event);
}

void SkeletonAnimation::handleTrackEntryEvent(TrackEntry* entry, int kind, Event* event) {
    auto* listeners = static_cast<TrackEntryListenerSet*>(entry->getRendererObject());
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
