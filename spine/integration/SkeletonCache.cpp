/*
 * Plays an animation in fixed steps on the cache's own state and stores the result of each step as
 * a frame. A record has to be made with getCachedAnimation first; cacheFramesUpTo then alternates
 * update and cacheNextFrame on it until enough frames exist. The end is learnt from the state's
 * Complete event, which handleStateEvent turns into the record's complete flag. Frames are built
 * in their animation's arena, so they are destroyed by hand and never deleted singly.
 */
#include "spine/integration/SkeletonCache.h"

#include "middleware/Texture2D.h"
#include "spine/integration/SkeletonFrameCapture.h"
#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/EventType.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TrackEntry.h"

#include <cstdint>
#include <new>

namespace spine {

const float SkeletonCache::FrameStep = 1.0f / 60.0f;
// At 1/60 s a step this comes to about 7200 frames.
const float SkeletonCache::MaxCachedTime = 120.0f;

namespace {
// The record at index, appended (value-initialised) when index is the current count.
template <typename T>
T* recordAt(SkeletonCache::CachedFrame::Records<T>* records, size_t index) {
    if (index == records->size()) records->emplace_back();
    // With two records, index 2 appends and returns the third, while index 3 gives null. The
    // pointer holds only until the next append, which may move the list's storage.
    return index < records->size() ? &(*records)[index] : nullptr;
}
}  // namespace

SkeletonCache::CachedSegment::~CachedSegment() {
    if (_texture != nullptr) _texture->release();
}

SkeletonCache::CachedSegment::CachedSegment(CachedSegment&& other) noexcept
    : indexCount(other.indexCount),
      vertexFloatCount(other.vertexFloatCount),
      blendMode(other.blendMode),
      _texture(other._texture) {
    // Leaves the reference with one owner; otherwise both destructors would release it.
    other._texture = nullptr;
}

SkeletonCache::CachedSegment& SkeletonCache::CachedSegment::operator=(CachedSegment&& other) noexcept {
    if (this == &other) return *this;
    if (_texture != nullptr) _texture->release();
    indexCount = other.indexCount;
    vertexFloatCount = other.vertexFloatCount;
    blendMode = other.blendMode;
    _texture = other._texture;
    other._texture = nullptr;
    return *this;
}

void SkeletonCache::CachedSegment::setTexture(kite::middleware::Texture2D* texture) {
    // Retaining first matters when the same texture is set again: releasing its last reference
    // first would destroy it.
    if (texture != nullptr) texture->retain();
    if (_texture != nullptr) _texture->release();
    _texture = texture;
}

kite::Mat4* SkeletonCache::CachedFrame::boneAt(size_t index) { return recordAt(&bones, index); }

SkeletonCache::CachedColor* SkeletonCache::CachedFrame::colorAt(size_t index) { return recordAt(&colors, index); }

SkeletonCache::CachedSegment* SkeletonCache::CachedFrame::segmentAt(size_t index) {
    return recordAt(&segments, index);
}

SkeletonCache::CachedAnimation::~CachedAnimation() { dropFrames(); }

SkeletonCache::CachedFrame* SkeletonCache::CachedAnimation::getFrame(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _frames.size()) return nullptr;
    return _frames[static_cast<size_t>(index)];
}

SkeletonCache::CachedFrame* SkeletonCache::CachedAnimation::frameAt(size_t index) {
    if (index == _frames.size()) {
        void* place = _arena.allocate(sizeof(CachedFrame));
        if (place == nullptr) return nullptr;
        // Only pointers are kept in _frames, so a frame stays at its address while the list grows.
        _frames.push_back(new (place) CachedFrame(&_arena));
    }
    return index < _frames.size() ? _frames[index] : nullptr;
}

void SkeletonCache::CachedAnimation::dropFrames() {
    // The destructors release the segments' textures, which rewinding the arena alone would not
    // do.
    for (CachedFrame* frame : _frames) frame->~CachedFrame();
    _frames.clear();
    _arena.rewind();
}

// Frame pointers handed out earlier are invalid afterwards. Both complete and totalTime must be
// cleared, or cacheFramesUpTo would refuse to bake the animation again.
void SkeletonCache::CachedAnimation::reset() {
    dropFrames();
    complete = false;
    totalTime = 0;
}

SkeletonCache::~SkeletonCache() {
    for (auto& entry : _animations) entry.second->reset();
    _animations.clear();
}

void SkeletonCache::update(float dt) {
    if (_skeleton == nullptr || _state == nullptr) return;
    if (_ownsSkeleton) _skeleton->update(dt);
    _state->update(dt);
    _state->apply(*_skeleton);
    // Comes last so that the frame captured next sees world transforms of the new pose.
    _skeleton->updateWorldTransform();
}

void SkeletonCache::handleStateEvent(TrackEntry* entry, int kind, Event* event) {
    SkeletonAnimation::handleStateEvent(entry, kind, event);
    if (kind != EventType_Complete || entry == nullptr || entry->getAnimation() == nullptr) return;
    // Completion of any other animation must not mark this record as finished.
    if (_currentAnimationName != entry->getAnimation()->getName().buffer()) return;
    CachedAnimation* record = findRecord(_currentAnimationName);
    // This runs inside the update call of the baking loop, so the step that completes the
    // animation is still stored before the loop stops.
    if (record != nullptr) record->complete = true;
}

SkeletonCache::CachedAnimation* SkeletonCache::findRecord(const std::string& name) const {
    auto found = _animations.find(name);
    return found != _animations.end() ? found->second.get() : nullptr;
}

SkeletonCache::CachedAnimation* SkeletonCache::getCachedAnimation(const std::string& name) {
    if (findAnimation(name) == nullptr) return nullptr;
    std::unique_ptr<CachedAnimation>& record = _animations[name];
    if (!record) record = std::make_unique<CachedAnimation>(name);
    return record.get();
}

void SkeletonCache::cacheFramesUpTo(const std::string& name, int frameIndex) {
    CachedAnimation* record = findRecord(name);
    // Records are looked up, not created: a name never passed to getCachedAnimation bakes nothing.
    if (record == nullptr || record->complete || record->totalTime > MaxCachedTime) return;
    // Widened so that the largest int does not overflow. For frameIndex 9 with 4 frames baked,
    // wanted is 10 and the loop runs six times, unless the animation ends sooner.
    const int64_t wanted = static_cast<int64_t>(frameIndex) + 1;
    const auto baked = [record] { return static_cast<int64_t>(record->getFrameCount()); };
    if (frameIndex != -1 && baked() >= wanted) return;
    if (name != _currentAnimationName) {
        // The nested call finds its name already current, so the recursion goes no deeper.
        cacheFramesUpTo(_currentAnimationName, -1);
        _currentAnimationName = name;
    }
    // Only an empty record starts the animation; one with frames continues from where the state
    // stopped. It does not loop, so the first completion is the end.
    if (record->getFrameCount() == 0) setAnimation(0, name, false);
    do {
        update(FrameStep);
        cacheNextFrame(record);
        record->totalTime += FrameStep;
    } while (!record->complete && !(record->totalTime > MaxCachedTime) && (frameIndex == -1 || baked() < wanted));
}

void SkeletonCache::cacheNextFrame(CachedAnimation* animation) {
    const size_t count = animation->getFrameCount();
    CachedFrame* previous = count > 0 ? animation->getFrame(static_cast<int>(count - 1)) : nullptr;
    // Appended before the checks below: a step with a fully transparent skeleton still gets a
    // frame, left empty, so that frame numbers keep matching time.
    CachedFrame* frame = animation->frameAt(count);
    if (frame == nullptr || _skeleton == nullptr || _skeleton->getColor().a == 0) return;
    SkeletonFrameCapture(*_skeleton, *_clipper, &_reportedMissingTexture).capture(frame, previous);
}

void SkeletonCache::clearCachedAnimation(const std::string& name) {
    CachedAnimation* record = findRecord(name);
    if (record != nullptr) record->reset();
}

// The records themselves stay, so pointers from getCachedAnimation remain valid while their frames
// do not.
void SkeletonCache::clearAllCachedAnimations() {
    for (auto& entry : _animations) entry.second->reset();
}

}  // namespace spine
