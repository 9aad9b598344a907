/*
 * Plays one named animation at a time from the baked frames of a SkeletonCache, turning elapsed
 * time into a frame index. The constructor registers the player with the middleware manager;
 * update then advances the time, has the cache bake what is still lacking and picks the index, and
 * render hands the player to CacheFrameDrawing. finishPass restarts a loop or marks the animation
 * complete, after which update feeds advanceQueue, which starts the next queued entry through
 * setAnimation. Skin and attachment changes go to the cache's skeleton and drop its baked frames.
 */
#include "spine/integration/SkeletonCacheAnimation.h"

#include "middleware/MiddlewareManager.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/NodeProxy.h"
#include "spine/integration/AttachUtilBase.h"
#include "spine/integration/CacheFrameDrawing.h"
#include "spine/integration/SkeletonCacheMgr.h"

#include <cmath>
#include <limits>

namespace spine {

using kite::middleware::MiddlewareManager;

namespace {
// Gives back the field's count on the old object and takes one on the new; null just lets go. The
// same object returns early, since releasing it first could free it.
template <typename T>
void replaceRetained(T** field, T* value) {
    if (*field == value) return;
    if (*field != nullptr) (*field)->release();
    *field = value;
    if (value != nullptr) value->retain();
}

int32_t frameIndexAt(float time) {
    const float index = std::floor(time / SkeletonCache::FrameStep);
    // The negated comparison also catches NaN, whose cast to int32_t would be undefined just like
    // that of a time too large. Negative times end up at 0.
    if (!(index < 2147483647.0f)) return std::numeric_limits<int32_t>::max();
    return index > 0 ? static_cast<int32_t>(index) : 0;
}
}  // namespace

SkeletonCacheAnimation::SkeletonCacheAnimation(const std::string& uuid, bool isShare) {
    if (isShare) {
        _skeletonCache = SkeletonCacheMgr::getInstance()->buildSkeletonCache(uuid);
        // The map has its own count; this one keeps the cache alive for the player after the uuid
        // is removed from the manager.
        _skeletonCache->retain();
    } else {
        // The new cache's own count is this player's.
        _skeletonCache = new SkeletonCache();
        _skeletonCache->initWithUUID(uuid);
    }
    beginSchedule();
}

SkeletonCacheAnimation::~SkeletonCacheAnimation() {
    if (_skeletonCache != nullptr) _skeletonCache->release();
    _skeletonCache = nullptr;
    _cachedAnimation = nullptr;
    _animationQueue.clear();
    _pendingAnimation.reset();
    replaceRetained<AttachUtilBase>(&_attachUtil, nullptr);
    replaceRetained<kite::renderer::NodeProxy>(&_nodeProxy, nullptr);
    replaceRetained<kite::renderer::EffectVariant>(&_effect, nullptr);
    stopSchedule();
}

void SkeletonCacheAnimation::call(const AnimationListener& listener, const std::string& name) {
    if (listener) listener(name);
}

void SkeletonCacheAnimation::update(float dt) {
    if (_paused) return;
    const float step = SkeletonAnimation::getGlobalTimeScale() * _timeScale * dt;
    // Time counts toward a queued entry's delay here, not toward frames. A new player starts in
    // this state, so addAnimation alone can get it playing.
    if (_animationComplete) {
        advanceQueue(step);
        return;
    }
    if (_cachedAnimation == nullptr) return;
    // Only the first pass announces a start: setAnimation zeroes both values, while a loop back at
    // time 0 has a play count of at least 1.
    if (static_cast<double>(_accumulatedTime) <= 0.00001 && _playCount == 0) {
        call(_startListener, _animationName);
        // The listener may have set an animation the skeleton lacks.
        if (_cachedAnimation == nullptr) return;
    }
    _accumulatedTime += step;
    int32_t index = frameIndexAt(_accumulatedTime);
    // Baking comes before the frame count is read, as it can add frames and set complete.
    if (!_cachedAnimation->complete) _skeletonCache->cacheFramesUpTo(_animationName, index);
    const auto last = static_cast<int32_t>(_cachedAnimation->getFrameCount()) - 1;
    // With 31 frames last is 30, so index 30 or beyond ends the pass; the count of an incomplete
    // record is no end yet.
    if (_cachedAnimation->complete && index >= last) {
        finishPass(&index);
        return;
    }
    _frameIndex = index;
}

void SkeletonCacheAnimation::finishPass(int* index) {
    const auto last = static_cast<int32_t>(_cachedAnimation->getFrameCount()) - 1;
    ++_playCount;
    _accumulatedTime = 0;
    // A _playTimes of 0 loops without end; at 1 the first pass already reaches it and the player
    // stays on the last frame.
    if (_playTimes > 0 && _playCount >= _playTimes) {
        *index = last;
        _playCount = 0;
        _animationComplete = true;
    } else {
        *index = 0;
    }
    // The frame is settled before the listeners run: one that starts another animation
    // must not have its first frame overwritten by this pass's last.
    _frameIndex = *index;
    // Copied because a listener may call setAnimation, which overwrites _animationName; both
    // listeners get the name of the pass that ended.
    const std::string name = _animationName;
    call(_endListener, name);
    call(_completeListener, name);
}

void SkeletonCacheAnimation::advanceQueue(float step) {
    if (_pendingAnimation == nullptr && _animationQueue.empty()) {
        // A player that stopped before the end of its frames still leaves them whole, so
        // the next animation does not find the shared skeleton halfway through this one.
        if (_cachedAnimation != nullptr && !_cachedAnimation->complete) {
            _skeletonCache->cacheFramesUpTo(_animationName, -1);
        }
        return;
    }
    if (_pendingAnimation == nullptr) {
        _pendingAnimation = std::move(_animationQueue.front());
        _animationQueue.pop_front();
    }
    _accumulatedTime += step;
    // finishPass left the time at 0, so with a delay of 0.5 and steps of 0.25 the third step, at
    // 0.75, starts the entry.
    if (_accumulatedTime > _pendingAnimation->delay) {
        const std::string name = _pendingAnimation->name;
        const bool loop = _pendingAnimation->loop;
        _pendingAnimation.reset();
        setAnimation(name, loop);
    }
}

void SkeletonCacheAnimation::render(float) { CacheFrameDrawing(*this).draw(); }

uint32_t SkeletonCacheAnimation::getRenderOrder() const {
    return _nodeProxy != nullptr ? _nodeProxy->getRenderOrder() : 0;
}

// Restarts from frame 0 even if the name is already playing, and leaves the queue alone. With a
// null record update does nothing.
void SkeletonCacheAnimation::setAnimation(const std::string& name, bool loop) {
    _playTimes = loop ? 0 : 1;
    _animationName = name;
    _cachedAnimation = _skeletonCache != nullptr ? _skeletonCache->getCachedAnimation(name) : nullptr;
    _animationComplete = false;
    _playCount = 0;
    _frameIndex = 0;
    _accumulatedTime = 0;
}

// Entries run in the order added, once the current animation completes, so none starts behind a
// looping one.
void SkeletonCacheAnimation::addAnimation(const std::string& name, bool loop, float delay) {
    auto queued = std::make_unique<QueuedAnimation>();
    queued->name = name;
    queued->loop = loop;
    queued->delay = delay;
    _animationQueue.push_back(std::move(queued));
}

void SkeletonCacheAnimation::updateAnimationCache(const std::string& name) {
    if (_skeletonCache != nullptr) _skeletonCache->clearCachedAnimation(name);
}

void SkeletonCacheAnimation::updateAllAnimationCache() { clearFrames(); }

void SkeletonCacheAnimation::clearFrames() {
    if (_skeletonCache != nullptr) _skeletonCache->clearAllCachedAnimations();
}

void SkeletonCacheAnimation::setSkin(const std::string& skinName) {
    if (_skeletonCache == nullptr) return;
    _skeletonCache->setSkin(skinName);
    clearFrames();
}

void SkeletonCacheAnimation::setSkin(const char* skinName) { setSkin(std::string(skinName != nullptr ? skinName : "")); }

bool SkeletonCacheAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    if (_skeletonCache == nullptr) return false;
    const bool result = _skeletonCache->setAttachment(slotName, attachmentName);
    // The frames go whether or not the cache reports success.
    clearFrames();
    return result;
}

bool SkeletonCacheAnimation::setAttachment(const std::string& slotName, const char* attachmentName) {
    return setAttachment(slotName, std::string(attachmentName != nullptr ? attachmentName : ""));
}

Bone* SkeletonCacheAnimation::findBone(const std::string& boneName) const {
    return _skeletonCache != nullptr ? _skeletonCache->findBone(boneName) : nullptr;
}

Slot* SkeletonCacheAnimation::findSlot(const std::string& slotName) const {
    return _skeletonCache != nullptr ? _skeletonCache->findSlot(slotName) : nullptr;
}

Attachment* SkeletonCacheAnimation::getAttachment(const std::string& slotName,
                                                  const std::string& attachmentName) const {
    return _skeletonCache != nullptr ? _skeletonCache->getAttachment(slotName, attachmentName) : nullptr;
}

Skeleton* SkeletonCacheAnimation::getSkeleton() const {
    return _skeletonCache != nullptr ? _skeletonCache->getSkeleton() : nullptr;
}

Animation* SkeletonCacheAnimation::findAnimation(const std::string& name) const {
    return _skeletonCache != nullptr ? _skeletonCache->findAnimation(name) : nullptr;
}

void SkeletonCacheAnimation::setToSetupPose() {
    if (_skeletonCache != nullptr) _skeletonCache->setToSetupPose();
}

void SkeletonCacheAnimation::setBonesToSetupPose() {
    if (_skeletonCache != nullptr) _skeletonCache->setBonesToSetupPose();
}

void SkeletonCacheAnimation::setSlotsToSetupPose() {
    if (_skeletonCache != nullptr) _skeletonCache->setSlotsToSetupPose();
}

void SkeletonCacheAnimation::setColor(const kite::Color4B& color) {
    // Dividing by a float maps 0..255 to 0..1, so 51 becomes 0.2; integer division would give 0
    // below 255.
    _nodeColor = kite::Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

void SkeletonCacheAnimation::setAttachUtil(AttachUtilBase* attachUtil) { replaceRetained(&_attachUtil, attachUtil); }

void SkeletonCacheAnimation::bindNodeProxy(kite::renderer::NodeProxy* node) {
    // Compared before the swap makes both pointers equal; rebinding the same node keeps its batch
    // effects.
    if (node != _nodeProxy) _batchEffects.clear();
    replaceRetained(&_nodeProxy, node);
}

void SkeletonCacheAnimation::setEffect(kite::renderer::EffectVariant* effect) { replaceRetained(&_effect, effect); }

void SkeletonCacheAnimation::beginSchedule() { MiddlewareManager::getInstance()->addMiddleware(this); }

void SkeletonCacheAnimation::stopSchedule() { MiddlewareManager::getInstance()->removeMiddleware(this); }

}  // namespace spine
