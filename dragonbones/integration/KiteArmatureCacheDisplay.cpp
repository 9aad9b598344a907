/*
 * Plays an animation from baked frames instead of posing bones for each display. An update turns
 * elapsed time into a frame index, asking the cache to bake up to that index if its frames are
 * incomplete. A render copies the chosen frame's vertices and indices into the shared mesh buffer
 * and hands the node's assembler one batch per cached segment. The two halves meet in the current
 * frames and the frame index. Events reach script in the middle of an update, so code that follows
 * one must expect the display to be disposed or restarted.
 */
#include "dragonbones/integration/KiteArmatureCacheDisplay.h"

#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/CacheModeAttachUtil.h"
#include "dragonbones/integration/IndexOffset.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/RetainedPointer.h"
#include "dragonbones/integration/SlotVertex.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "foundation/math/Mat4.h"
#include "middleware/ColorByte.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dragonBones {

using kite::middleware::colorByte;

using kite::middleware::MiddlewareManager;

namespace {
constexpr int kVertexFormat = 5;
constexpr size_t kVertexBytes = sizeof(SlotVertex);
// Position x and y, texture u and v, and the packed colour, which takes the room of one float.
// Cached colour ranges are counted in these floats, so vertex 3 of a frame starts at float 15.
constexpr size_t kFloatsPerVertex = 5;
// How far a display channel may lie from 1 and still count as neutral. A single step of opacity,
// 254 / 255 = 0.9961, is well outside it.
constexpr float kColorTolerance = 0.0001f;

// The baked vertices placed by the node's world matrix straight from the cache into the
// mesh buffer, in the order the matrix's own transform adds its terms (x, y, z = 0, w = 1),
// so every position comes out bit for bit as a copy followed by that transform would.
void placeVertices(const kite::Mat4& world, const SlotVertex* source, size_t vertexCount, uint8_t* out) {
    const float* m = world.m;
#if defined(__SSE2__)
    // Only the rows for x and y are needed. Lanes 2 and 3 are zero because the final shuffle
    // discards them.
    const __m128 column0 = _mm_setr_ps(m[0], m[1], 0.0f, 0.0f);
    const __m128 column1 = _mm_setr_ps(m[4], m[5], 0.0f, 0.0f);
    // This looks like a zero that could be dropped, but adding it can change the result's bits: it
    // turns -0 into +0 and carries a NaN from an infinite matrix entry.
    const __m128 zTerm = _mm_setr_ps(0.0f * m[8], 0.0f * m[9], 0.0f, 0.0f);
    const __m128 column3 = _mm_setr_ps(m[12], m[13], 0.0f, 0.0f);
    for (size_t k = 0; k < vertexCount; ++k) {
        // One load takes x, y, u and v, which relies on the four lying next to each other in
        // SlotVertex.
        const __m128 in = _mm_loadu_ps(&source[k].x);
        const __m128 xs = _mm_shuffle_ps(in, in, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 ys = _mm_shuffle_ps(in, in, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 placed =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(xs, column0), _mm_mul_ps(ys, column1)), zTerm), column3);
        uint8_t* vertex = out + k * kVertexBytes;
        // Lanes 0 and 1 come from the placed position, lanes 2 and 3 from the source, so u and v
        // pass through unchanged.
        _mm_storeu_ps(reinterpret_cast<float*>(vertex), _mm_shuffle_ps(placed, in, _MM_SHUFFLE(3, 2, 1, 0)));
        std::memcpy(vertex + 4 * sizeof(float), &source[k].color, sizeof(kite::Color4B));
    }
#else
    const float zx = 0.0f * m[8];
    const float zy = 0.0f * m[9];
    for (size_t k = 0; k < vertexCount; ++k) {
        const SlotVertex& in = source[k];
        // With a scale of 2 and a translation of (10, 5), the vertex (3, 4) lands at 3 * 2 + 10 =
        // 16 and 4 * 2 + 5 = 13.
        const float placed[4] = {in.x * m[0] + in.y * m[4] + zx + m[12], in.x * m[1] + in.y * m[5] + zy + m[13],
                                 in.u, in.v};
        uint8_t* vertex = out + k * kVertexBytes;
        std::memcpy(vertex, placed, sizeof placed);
        std::memcpy(vertex + sizeof placed, &in.color, sizeof(kite::Color4B));
    }
#endif
}

}  // namespace

KiteArmatureCacheDisplay::KiteArmatureCacheDisplay(const std::string& armatureName, const std::string& armatureKey,
                                                   const std::string& atlasUUID, bool isShare) {
    // One pooled event serves everything this display sends; dispose gives it back to the pool.
    _sharedEvent = BaseObject::borrowObject<EventObject>();
    if (isShare) {
        _cache = ArmatureCacheMgr::getInstance()->buildArmatureCache(armatureName, armatureKey, atlasUUID);
        _cache->retain();
    } else {
        // A private cache: retain takes the display's own reference and autorelease later gives
        // back the one from creation, so dispose has one reference to drop in either branch.
        _cache = new ArmatureCache(armatureName, armatureKey, atlasUUID);
        _cache->retain();
        _cache->autorelease();
    }
    MiddlewareManager::getInstance()->addMiddleware(this);
}

KiteArmatureCacheDisplay::~KiteArmatureCacheDisplay() { dispose(); }

// Runs once, whether called directly or from the destructor. The flag is set before anything is
// dropped, so a nested call returns at once, and the frames pointer is cleared before the cache it
// came from is let go.
void KiteArmatureCacheDisplay::dispose() {
    if (_disposed) return;
    _disposed = true;
    _currentFrames = nullptr;
    dropRetained(&_cache);
    if (_sharedEvent != nullptr) _sharedEvent->returnToPool();
    _sharedEvent = nullptr;
    dropRetained(&_attachUtil);
    dropRetained(&_nodeProxy);
    dropRetained(&_effect);
    MiddlewareManager::getInstance()->removeMiddleware(this);
}

// The check keeps a late enable from registering a disposed display with the manager again.
void KiteArmatureCacheDisplay::beginSchedule() {
    if (_disposed) return;
    MiddlewareManager::getInstance()->addMiddleware(this);
}

void KiteArmatureCacheDisplay::stopSchedule() { MiddlewareManager::getInstance()->removeMiddleware(this); }

uint32_t KiteArmatureCacheDisplay::getRenderOrder() const {
    return _nodeProxy != nullptr ? _nodeProxy->getRenderOrder() : 0;
}

// Rewinds to frame 0, which a render can show even before the next update. Zero elapsed time
// together with zero passes is also what makes the next advance send START. If the cache has no
// frames to give, advance and render find a null pointer and draw nothing.
void KiteArmatureCacheDisplay::playAnimation(const std::string& name, int32_t playTimes) {
    if (_disposed) return;
    _passLimit = playTimes;
    _currentAnimation = name;
    _currentFrames = _cache->getCachedAnimation(name);
    _finished = false;
    _passesDone = 0;
    _frameIndex = 0;
    _elapsed = 0;
}

void KiteArmatureCacheDisplay::updateAnimationCache(const std::string& name) {
    if (_cache != nullptr) _cache->clearCachedAnimation(name);
}

void KiteArmatureCacheDisplay::updateAllAnimationCache() {
    if (_cache != nullptr) _cache->clearAllCachedAnimations();
}

// The armature belongs to the cache's own display, not to this one. The result is null after
// dispose, when the cache is gone.
Armature* KiteArmatureCacheDisplay::getArmature() const {
    if (_cache == nullptr || _cache->getDisplay() == nullptr) return nullptr;
    return _cache->getDisplay()->getArmature();
}

Animation* KiteArmatureCacheDisplay::getAnimation() const {
    Armature* armature = getArmature();
    return armature != nullptr ? armature->getAnimation() : nullptr;
}

// Only red, green and blue last: writeFrame overwrites the alpha with the node's opacity.
void KiteArmatureCacheDisplay::setColor(const kite::Color4B& color) { _displayColor = kite::Color4F(color); }

void KiteArmatureCacheDisplay::bindNodeProxy(kite::renderer::NodeProxy* node) { replaceRetained(&_nodeProxy, node); }

void KiteArmatureCacheDisplay::setEffect(kite::renderer::EffectVariant* effect) { replaceRetained(&_effect, effect); }

void KiteArmatureCacheDisplay::setAttachUtil(AttachUtilBase* util) { replaceRetained(&_attachUtil, util); }

// Registers interest in the type only. Events of that type go to the one callback set by
// setDBEventCallback, not to the function passed here.
void KiteArmatureCacheDisplay::addDBEventListener(const std::string& type, const std::function<void(EventObject*)>&) {
    _listenedTypes[type] = true;
}

void KiteArmatureCacheDisplay::removeDBEventListener(const std::string& type,
                                                     const std::function<void(EventObject*)>&) {
    _listenedTypes.erase(type);
}

void KiteArmatureCacheDisplay::dispatchDBEvent(const std::string& type, EventObject* event) {
    if (_listenedTypes.find(type) == _listenedTypes.end() || !_dbEventCallback) return;
    // The callback may replace itself while it runs; the local copy keeps the running function
    // alive.
    EventCallback callback = _dbEventCallback;
    // The callback may drop the last reference to this display: it lives on until the
    // frame's autorelease pool drains, after the manager's passes. Held only while script
    // runs, so frames without events touch no pool.
    retain();
    callback(event);
    autorelease();
}

void KiteArmatureCacheDisplay::update(float dt) {
    if (_disposed) return;
    // A script callback may destroy the factory, which waits until the step is over (the
    // display itself is held by its dispatch).
    KiteFactory::holdDestroy();
    advance(dt);
    KiteFactory::releaseDestroy();
}

// Checks again on each call because an earlier callback may have disposed the display: if COMPLETE
// does so, LOOP_COMPLETE is not sent. The event object is reused, so its type holds only until the
// next send.
void KiteArmatureCacheDisplay::sendEvent(const char* type) {
    if (_disposed || _sharedEvent == nullptr) return;
    _sharedEvent->type = type;
    dispatchDBEvent(type, _sharedEvent);
}

void KiteArmatureCacheDisplay::advance(float dt) {
    WorldClock* clock = KiteFactory::getFactory()->getClock();
    const float globalScale = clock != nullptr ? clock->getTimeScale() : 1.0f;
    if (_finished) {
        // A display only finishes on complete frames, so this matters when they have become
        // incomplete since. It passes -1 in place of a frame index.
        if (_currentFrames != nullptr && !_currentFrames->isComplete) _cache->cacheFramesUpTo(_currentAnimation, -1);
        return;
    }
    if (_currentFrames == nullptr) return;
    // Taken before START is sent, so a time scale changed by that callback counts from the next
    // update.
    const float step = globalScale * _timeScale * dt;
    // Later loops also begin at zero elapsed time; the pass count keeps them from sending START
    // again.
    if (static_cast<double>(_elapsed) <= 0.00001 && _passesDone == 0) sendEvent(EventObject::START);
    // The callback may have disposed the display or restarted the animation.
    if (_disposed || _currentFrames == nullptr) return;
    _elapsed += step;
    // Rounds down to whole steps: an elapsed time of 2.5 frame steps gives index 2.
    auto index = static_cast<int32_t>(std::floor(_elapsed / ArmatureCache::FrameStep));
    // Has to come before the count is read, since baking can add frames and complete the
    // animation.
    if (!_currentFrames->isComplete) _cache->cacheFramesUpTo(_currentAnimation, index);
    const auto frameCount = static_cast<int32_t>(_currentFrames->getFrameCount());
    // The count is final only once the frames are complete. With 10 frames a pass ends when the
    // index reaches 9, and time beyond that is dropped rather than carried into the next pass.
    if (_currentFrames->isComplete && index >= frameCount - 1) {
        _elapsed = 0;
        ++_passesDone;
        index = 0;
        // With a limit of 2 and 10 frames, the first pass goes back to frame 0 and the second
        // stops on frame 9. With no frames the stopping index is -1, which render skips.
        if (_passLimit > 0 && _passesDone >= _passLimit) {
            _passesDone = 0;
            _finished = true;
            index = frameCount - 1;
        }
        // All state is settled before the events go out, so a callback that calls playAnimation
        // has the last word. Returning straight after them keeps its new index from being
        // overwritten.
        _frameIndex = index;
        sendEvent(EventObject::COMPLETE);
        sendEvent(EventObject::LOOP_COMPLETE);
        return;
    }
    _frameIndex = index;
}

// Resets the assembler before render looks for a frame, so this happens even when there turns out
// to be nothing to draw.
bool KiteArmatureCacheDisplay::beginRender() {
    if (_disposed || _nodeProxy == nullptr || _effect == nullptr) return false;
    _assembler = dynamic_cast<kite::renderer::CustomAssembler*>(_nodeProxy->getAssembler());
    if (_assembler == nullptr) return false;
    _assembler->reset();
    // Batched vertices are written in world space already, so the model matrix must not be applied
    // again; unbatched ones stay local and need it.
    _assembler->setUseModel(!_batchEnabled);
    return true;
}

void KiteArmatureCacheDisplay::render(float) {
    if (!beginRender()) return;
    if (_currentFrames == nullptr || _frameIndex < 0) return;
    const ArmatureCache::CachedFrame* frame = _currentFrames->getFrame(static_cast<size_t>(_frameIndex));
    if (frame == nullptr || !MiddlewareManager::getInstance()->isRendering()) return;
    // writeFrame takes the first colour without checking, so a frame with no colours must stop
    // here.
    if (frame->getSegments().empty() || frame->getColors().empty()) return;
    writeFrame(*frame);
    if (auto* util = dynamic_cast<CacheModeAttachUtil*>(_attachUtil)) util->updateAttachedNodes(_nodeProxy, *frame);
}

// Walks the segments in order with two running byte offsets into the frame's vertices and indices.
// Colour entries advance separately, because their ranges follow the frame's vertices and not its
// segments.
void KiteArmatureCacheDisplay::writeFrame(const ArmatureCache::CachedFrame& frame) {
    // Must precede the colour test below, which reads this alpha. An opacity of 127.5 becomes 0.5.
    _displayColor.a = _nodeProxy->getRealOpacity() / 255.0f;
    kite::middleware::MeshBuffer* meshBuffer = MiddlewareManager::getInstance()->getMeshBuffer(kVertexFormat);
    kite::middleware::IOBuffer& vb = meshBuffer->getVB();
    kite::middleware::IOBuffer& ib = meshBuffer->getIB();
    const kite::Mat4& world = _nodeProxy->getWorldMatrix();
    // The copied vertices already carry their baked colours, so a neutral display leaves them
    // alone. Scaling RGB by opacity forces the rewrite, as the factor depends on each entry's own
    // alpha.
    const bool needColor = std::fabs(_displayColor.r - 1) > kColorTolerance ||
                           std::fabs(_displayColor.g - 1) > kColorTolerance ||
                           std::fabs(_displayColor.b - 1) > kColorTolerance ||
                           std::fabs(_displayColor.a - 1) > kColorTolerance || _opacityModifyRGB;
    const std::vector<ArmatureCache::CachedColor>& colors = frame.getColors();
    size_t nextColor = 0;
    kite::Color4B colorBytes;
    uint64_t colorLimit = 0;
    // Moves to the next colour entry. An entry alpha of 200 at display alpha 0.5 gives 100; with
    // RGB scaling the multiplier is 100 / 255, so a red of 255 under a white display becomes about
    // 100.
    auto takeColor = [&]() {
        const ArmatureCache::CachedColor& entry = colors[nextColor++];
        const float alpha = entry.color.a * _displayColor.a;
        const float multiplier = _opacityModifyRGB ? alpha / 255.0f : 1.0f;
        colorBytes = kite::Color4B(colorByte(_displayColor.r * multiplier * entry.color.r),
                                   colorByte(_displayColor.g * multiplier * entry.color.g),
                                   colorByte(_displayColor.b * multiplier * entry.color.b), colorByte(alpha));
        // An exclusive end, in floats from the start of the frame.
        colorLimit = entry.vertexFloatEnd;
    };
    takeColor();
    const uint8_t* vertexSource = frame.getVB().getBuffer();
    const auto* indexSource = reinterpret_cast<const uint16_t*>(frame.getIB().getBuffer());
    size_t vbFrom = 0;
    size_t ibFrom = 0;
    const std::vector<ArmatureCache::CachedSegment>& segments = frame.getSegments();
    for (size_t j = 0; j < segments.size(); ++j) {
        const ArmatureCache::CachedSegment& segment = segments[j];
        // The segment counts floats while the buffers count bytes: a quad's 4 vertices are 20
        // floats, or 80 bytes.
        const size_t vbSize = static_cast<size_t>(segment.vertexFloatCount) * sizeof(float);
        const auto indexCount = static_cast<size_t>(segment.indexCount);
        // Both streams first: either one running out turns the page for both.
        vb.checkSpace(vbSize, true);
        ib.checkSpace(indexCount * sizeof(uint16_t), true);
        // Read only after both checks, as a page turn changes the position.
        const size_t vertexOffset = vb.getCurPos();
        const auto* source = reinterpret_cast<const SlotVertex*>(vertexSource + vbFrom);
        // An overflow earlier in the frame leaves the rest of it unplaced and uncoloured.
        const bool room = vertexOffset + vbSize <= vb.getCapacity();
        const bool written = room && !vb.isOutRange();
        if (!room) {
            vb.writeBytes(source, vbSize);  // refused like any write past the end: marks the overflow
        } else {
            if (written && _batchEnabled) {
                placeVertices(world, source, vbSize / kVertexBytes, vb.getBuffer() + vertexOffset);
            } else {
                std::memcpy(vb.getBuffer() + vertexOffset, source, vbSize);
            }
            vb.move(vbSize);
        }
        auto* vertices = reinterpret_cast<SlotVertex*>(vb.getBuffer() + vertexOffset);
        // Zero when nothing was placed, so the colour loop never touches the pointer above, which
        // may lie past the buffer's end.
        const size_t vertexCount = written ? vbSize / kVertexBytes : 0;
        if (needColor) {
            for (size_t k = 0; k < vertexCount; ++k) {
                // Counted from the start of the frame to match the colour limits. In a segment
                // starting at byte 80, vertex 1 is at float 20 + 5 = 25, so an entry ending at 25
                // no longer covers it.
                const uint64_t floatIndex = vbFrom / sizeof(float) + k * kFloatsPerVertex;
                if (floatIndex >= colorLimit && nextColor < colors.size()) takeColor();
                vertices[k].color = colorBytes;
            }
        }
        // The start is taken before the indices are written and move the position. It is a number
        // of indices, not bytes.
        _assembler->updateIARange(j, static_cast<int32_t>(ib.getCurPos() / sizeof(uint16_t)),
                                  static_cast<int32_t>(indexCount));
        // Cached indices count from their segment's first vertex. If the segment lands at byte 80,
        // the shift is 4 and index 2 becomes 6.
        const auto shift = static_cast<uint16_t>(vertexOffset / kVertexBytes);
        const uint16_t* segmentIndices = indexSource + ibFrom / sizeof(uint16_t);
        if (ib.getCurPos() + indexCount * sizeof(uint16_t) <= ib.getCapacity()) {
            offsetIndices(segmentIndices, indexCount, shift, ib.getBuffer() + ib.getCurPos());
            ib.move(indexCount * sizeof(uint16_t));
        } else {
            // Without room for the whole run, each index goes through the buffer's own checked
            // write instead of the bulk copy.
            for (size_t i = 0; i < indexCount; ++i) ib.writeUint16(static_cast<uint16_t>(segmentIndices[i] + shift));
        }
        // Asked for after the room checks, so the batch is tied to the page its data went to.
        const size_t page = meshBuffer->getBufferPos();
        _assembler->updateIABuffer(j, meshBuffer->getGLVB(page), meshBuffer->getGLIB(page));
        BatchEffects::Batch batch;
        kite::middleware::Texture2D* texture = segment.getTexture();
        batch.texture = texture != nullptr ? texture->getNativeTexture() : nullptr;
        batch.textureName = batch.texture != nullptr ? batch.texture->getHandle() : 0;
        batch.blendMode = segment.blendMode;
        batch.batchEnabled = _batchEnabled;
        batch.premultipliedAlpha = _opacityModifyRGB;
        _batchEffects.apply(_assembler, j, _effect, batch);
        // The source offsets advance even when a write was refused, which keeps later segments
        // reading their own data.
        vbFrom += vbSize;
        ibFrom += indexCount * sizeof(uint16_t);
    }
}

}  // namespace dragonBones
