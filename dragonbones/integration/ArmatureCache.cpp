/*
 * Plays one armature forward in fixed steps and stores what each step would draw, so that playback
 * can read finished frames. getCachedAnimation must create an animation's record first;
 * cacheFramesUpTo then advances the armature and has cacheNextFrame fill one frame per step
 * through captureArmature, which recurses into child armatures. The segment and colour bookkeeping
 * lives in fields shared across that recursion, so a child's slots can continue the run its parent
 * began. One armature serves all the records, so only one animation can be in progress at a time.
 */
#include "dragonbones/integration/ArmatureCache.h"

#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/KiteSlot.h"
#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "middleware/ColorByte.h"
#include "middleware/Texture2D.h"
#include "renderer/gfx/Texture2D.h"

#include <utility>

namespace dragonBones {

using kite::middleware::colorByte;

const float ArmatureCache::FrameStep = 1.0f / 60.0f;
// At a sixtieth of a second per frame this stops an animation after roughly 7200 frames. Reaching
// it ends the caching without setting isComplete.
const float ArmatureCache::MaxCachedTime = 120.0f;

namespace {
constexpr size_t kVertexBytes = sizeof(SlotVertex);
// Has to equal kVertexBytes / sizeof(float): segment counts are made with it, while colour runs
// are measured from the bytes written.
constexpr int32_t kFloatsPerVertex = 5;

template <typename T>
T* getOrAppend(std::vector<T>* entries, size_t index) {
    // Entries grow one at a time, so no gaps can arise: with 3 entries, index 3 appends and index
    // 4 gives null.
    if (index == entries->size()) entries->emplace_back();
    return index < entries->size() ? &(*entries)[index] : nullptr;
}
}  // namespace

ArmatureCache::CachedSegment::~CachedSegment() {
    if (_texture != nullptr) _texture->release();
}

ArmatureCache::CachedSegment::CachedSegment(CachedSegment&& other) noexcept
    : blendMode(other.blendMode),
      indexCount(other.indexCount),
      vertexFloatCount(other.vertexFloatCount),
      _texture(other._texture) {
    // The texture reference moves over without a retain, so the source must forget it or its
    // destructor would release it a second time.
    other._texture = nullptr;
}

ArmatureCache::CachedSegment& ArmatureCache::CachedSegment::operator=(CachedSegment&& other) noexcept {
    if (this == &other) return *this;
    if (_texture != nullptr) _texture->release();
    blendMode = other.blendMode;
    indexCount = other.indexCount;
    vertexFloatCount = other.vertexFloatCount;
    _texture = other._texture;
    other._texture = nullptr;
    return *this;
}

void ArmatureCache::CachedSegment::setTexture(kite::middleware::Texture2D* texture) {
    // Retain comes before release so that setting the texture already held cannot drop its last
    // reference in between.
    if (texture != nullptr) texture->retain();
    if (_texture != nullptr) _texture->release();
    _texture = texture;
}

kite::Mat4* ArmatureCache::CachedFrame::boneAt(size_t index) { return getOrAppend(&_bones, index); }

ArmatureCache::CachedColor* ArmatureCache::CachedFrame::colorAt(size_t index) {
    return getOrAppend(&_colors, index);
}

ArmatureCache::CachedSegment* ArmatureCache::CachedFrame::segmentAt(size_t index) {
    return getOrAppend(&_segments, index);
}

const ArmatureCache::CachedFrame* ArmatureCache::CachedAnimation::getFrame(size_t index) const {
    return index < _frames.size() ? _frames[index].get() : nullptr;
}

ArmatureCache::CachedFrame* ArmatureCache::CachedAnimation::frameAt(size_t index) {
    // Frames are held by pointer, so a frame keeps its address when the vector grows.
    if (index == _frames.size()) _frames.push_back(std::make_unique<CachedFrame>());
    return index < _frames.size() ? _frames[index].get() : nullptr;
}

// Returns the record to its unplayed state but keeps the record itself, so pointers from
// getCachedAnimation survive while pointers to its frames do not. Having no frames again is what
// makes cacheFramesUpTo replay from the start.
void ArmatureCache::CachedAnimation::reset() {
    _frames.clear();
    isComplete = false;
    totalTime = 0;
}

ArmatureCache::ArmatureCache(const std::string& armatureName, const std::string& armatureKey,
                             const std::string& atlasKey) {
    _display = KiteFactory::getFactory()->buildArmatureDisplay(armatureName, armatureKey, "", atlasKey);
    // The build can give null; getCachedAnimation then returns null for every name and nothing is
    // cached.
    if (_display != nullptr) _display->retain();
}

ArmatureCache::~ArmatureCache() {
    _animations.clear();
    if (_display == nullptr) return;
    // The armature is the cache's alone: nothing else would ever hand it back to its pool.
    // Once the runtime instance it was built for is gone, so is the pool's bookkeeping.
    Armature* armature = _display->getArmature();
    if (armature != nullptr && KiteFactory::isInit() &&
        armature->_dragonBones == KiteFactory::getFactory()->getDragonBones()) {
        _display->dispose(true);
    }
    _display->release();
    _display = nullptr;
}

ArmatureCache::CachedAnimation* ArmatureCache::getCachedAnimation(const std::string& animationName) {
    if (_display == nullptr || _display->getArmature() == nullptr) return nullptr;
    auto found = _animations.find(animationName);
    if (found != _animations.end()) return found->second.get();
    if (!_display->getArmature()->getAnimation()->hasAnimation(animationName)) return nullptr;
    // The new record is empty. Frames come from cacheFramesUpTo, which ignores names that have no
    // record yet.
    auto& record = _animations[animationName];
    record = std::make_unique<CachedAnimation>(animationName);
    return record.get();
}

void ArmatureCache::cacheFramesUpTo(const std::string& animationName, int32_t frameIndex) {
    auto found = _animations.find(animationName);
    if (found == _animations.end()) return;
    CachedAnimation* record = found->second.get();
    const auto wanted = static_cast<size_t>(frameIndex) + 1;
    // Nothing is left to do once the animation has ended, passed the time cap or already has the
    // frame. For frameIndex -1 wanted wraps to 0, so the count test is skipped; it would otherwise
    // pass at once.
    if (record->isComplete || record->totalTime > MaxCachedTime ||
        (frameIndex != -1 && record->getFrameCount() >= wanted)) {
        return;
    }
    if (animationName != _currentAnimationName) {
        // The armature is shared by every animation of the cache: a partly cached one is
        // finished before another moves the armature.
        cacheFramesUpTo(_currentAnimationName, -1);
        // The call above cannot nest further, since the name it passes is already the current one.
        _currentAnimationName = animationName;
    }
    Armature* armature = _display != nullptr ? _display->getArmature() : nullptr;
    if (armature == nullptr) return;
    Animation* animation = armature->getAnimation();
    // Only a record without frames starts playback; one with frames continues from the pose its
    // last frame left in the armature. Playing once, not looping, lets isCompleted become true.
    if (record->getFrameCount() == 0) animation->play(animationName, 1);
    do {
        // With 2 frames cached and frameIndex 3, wanted is 4 and the loop runs twice. Completion
        // is tested after the capture, so the final pose is kept as the last frame.
        armature->advanceTime(FrameStep);
        cacheNextFrame(record);
        record->totalTime += FrameStep;
        if (animation->isCompleted()) {
            record->isComplete = true;
            break;
        }
    } while (record->totalTime <= MaxCachedTime && (frameIndex == -1 || record->getFrameCount() < wanted));
}

void ArmatureCache::clearCachedAnimation(const std::string& animationName) {
    auto found = _animations.find(animationName);
    if (found != _animations.end()) found->second->reset();
}

void ArmatureCache::clearAllCachedAnimations() {
    for (auto& entry : _animations) entry.second->reset();
}

// Appends a frame, resets the running state to -1 so that the first drawn slot opens both a
// segment and a colour run, and captures the whole armature tree. The last segment and the last
// colour run have no successor to end them, so they are closed here.
void ArmatureCache::cacheNextFrame(CachedAnimation* animation) {
    _frame = animation->frameAt(animation->getFrameCount());
    _lastColor = kite::Color4F(-1, -1, -1, -1);
    _lastBlendMode = _lastTextureIndex = _currentTextureIndex = _segmentIndexStart = -1;
    _segmentIndexCount = _segmentVertexFloatCount = 0;
    _segmentCount = 0;
    captureArmature(_display->getArmature(), 1.0f);
    closeSegment();
    if (!_frame->getColors().empty()) {
        _frame->colorAt(_frame->getColors().size() - 1)->vertexFloatEnd = _frame->vb().getCurPos() / sizeof(float);
    }
    _frame = nullptr;
}

void ArmatureCache::closeSegment() {
    // No segment is open before the first drawn slot, or at the end of a frame that draws nothing.
    if (_segmentIndexStart == -1) return;
    CachedSegment* segment = _frame->segmentAt(static_cast<size_t>(_segmentCount - 1));
    segment->indexCount = _segmentIndexCount;
    segment->vertexFloatCount = _segmentVertexFloatCount;
}

// Opacity is the product of the alphas of the slots that hold this armature. Inside a slot of
// alpha 51 it is 51 / 255 = 0.2, so a child slot of alpha 255 is drawn with alpha 51.
void ArmatureCache::captureArmature(Armature* armature, float opacity) {
    for (Bone* bone : armature->getBones()) {
        kite::Mat4* matrix = _frame->boneAt(_frame->getBoneCount());
        const Matrix& m = bone->globalTransformMatrix;
        matrix->m[0] = m.a;
        matrix->m[1] = m.b;
        // The y column is negated, unlike in the vertex positions below: the point (0, 1) lands at
        // (tx - c, ty - d). The matrix is stored as the bone has it, with no holding armature
        // multiplied in.
        matrix->m[4] = -m.c;
        matrix->m[5] = -m.d;
        matrix->m[12] = m.tx;
        matrix->m[13] = m.ty;
    }
    kite::middleware::IOBuffer& vb = _frame->vb();
    kite::middleware::IOBuffer& ib = _frame->ib();
    for (Slot* base : armature->getSlots()) {
        auto* slot = static_cast<KiteSlot*>(base);
        if (!slot->getVisible()) continue;
        // Has to come before getWorldPlane is read for the vertices below.
        slot->updateWorldMatrix();
        if (Armature* child = slot->getChildArmature()) {
            captureArmature(child, slot->getColor().a * opacity / 255.0f);
            continue;
        }
        kite::middleware::Texture2D* texture = slot->getTexture();
        if (texture == nullptr || texture->getNativeTexture() == nullptr) continue;
        _currentTextureIndex = static_cast<int32_t>(texture->getNativeTexture()->getHandle());
        const size_t vertexCount = slot->getVertexCount();
        vb.checkSpace(vertexCount * kVertexBytes, true);
        const auto blendMode = static_cast<int32_t>(slot->_blendMode);
        // A segment lasts while texture and blend mode both stay the same; a new colour does not
        // split it. The old segment is closed first because closeSegment writes to entry
        // _segmentCount - 1, which changes once the new one is counted.
        if (_currentTextureIndex != _lastTextureIndex || blendMode != _lastBlendMode) {
            closeSegment();
            CachedSegment* segment = _frame->segmentAt(static_cast<size_t>(_segmentCount));
            segment->setTexture(texture);
            segment->blendMode = blendMode;
            _lastBlendMode = blendMode;
            _lastTextureIndex = _currentTextureIndex;
            _segmentIndexStart = static_cast<int32_t>(ib.getCurPos() / sizeof(uint16_t));
            _segmentIndexCount = _segmentVertexFloatCount = 0;
            ++_segmentCount;
        }
        const kite::Color4B& slotColor = slot->getColor();
        const kite::Color4F color(slotColor.r, slotColor.g, slotColor.b, slotColor.a * opacity);
        // A colour run may span several segments, and its end is known only when the next colour
        // begins. With two slots of 4 vertices in different colours, the first run ends at 20 and
        // the second, closed in cacheNextFrame, at 40.
        if (color != _lastColor) {
            _lastColor = color;
            if (!_frame->getColors().empty()) {
                _frame->colorAt(_frame->getColors().size() - 1)->vertexFloatEnd = vb.getCurPos() / sizeof(float);
            }
            _frame->colorAt(_frame->getColors().size())->color = color;
        }
        const kite::Color4B bytes(colorByte(color.r), colorByte(color.g), colorByte(color.b), colorByte(color.a));
        const Matrix& m = slot->getWorldPlane();
        const SlotVertex* local = slot->getLocalVertices();
        SlotVertex* world = slot->getWorldVertices();
        // Only position and colour are filled in; the rest of each vertex goes to the buffer as
        // getWorldVertices holds it.
        for (size_t i = 0; i < vertexCount; ++i) {
            world[i].x = m.tx + local[i].x * m.a + local[i].y * m.c;
            world[i].y = m.ty + local[i].x * m.b + local[i].y * m.d;
            world[i].color = bytes;
        }
        vb.writeBytes(world, vertexCount * kVertexBytes);
        const size_t indexCount = slot->getIndexCount();
        ib.checkSpace(indexCount * sizeof(uint16_t), true);
        const uint16_t* indices = slot->getIndices();
        // Indices count from the segment's first vertex, not the frame's. After one slot of 4
        // vertices the float count is 20, the shift is 20 / 5 = 4, and index 2 is written as 6.
        const auto shift = static_cast<uint16_t>(_segmentVertexFloatCount / kFloatsPerVertex);
        for (size_t i = 0; i < indexCount; ++i) ib.writeUint16(static_cast<uint16_t>(indices[i] + shift));
        _segmentIndexCount += static_cast<int32_t>(indexCount);
        _segmentVertexFloatCount += static_cast<int32_t>(vertexCount) * kFloatsPerVertex;
    }
}

}  // namespace dragonBones
