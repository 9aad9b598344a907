#include "dragonbones/integration/KiteArmatureCacheDisplay.h"

#include "dragonbones/integration/ArmatureCacheMgr.h"
#include "dragonbones/integration/CacheModeAttachUtil.h"
#include "dragonbones/integration/KiteArmatureDisplay.h"
#include "dragonbones/integration/KiteFactory.h"
#include "dragonbones/integration/RetainedPointer.h"
#include "dragonbones/integration/SlotVertex.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "foundation/math/Mat4.h"
#include "foundation/math/Vec3.h"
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

namespace dragonBones {

using kite::middleware::colorByte;

using kite::middleware::MiddlewareManager;

namespace {
constexpr int kVertexFormat = 5;
constexpr size_t kVertexBytes = sizeof(SlotVertex);
constexpr size_t kFloatsPerVertex = 5;
constexpr float kColorTolerance = 0.0001f;
}  // namespace

KiteArmatureCacheDisplay::KiteArmatureCacheDisplay(const std::string& armatureName, const std::string& armatureKey,
                                                   const std::string& atlasUUID, bool isShare) {
    _sharedEvent = BaseObject::borrowObject<EventObject>();
    if (isShare) {
        _cache = ArmatureCacheMgr::getInstance()->buildArmatureCache(armatureName, armatureKey, atlasUUID);
        _cache->retain();
    } else {
        _cache = new ArmatureCache(armatureName, armatureKey, atlasUUID);
        _cache->retain();
        _cache->autorelease();
    }
    MiddlewareManager::getInstance()->addMiddleware(this);
}

KiteArmatureCacheDisplay::~KiteArmatureCacheDisplay() { dispose(); }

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

void KiteArmatureCacheDisplay::beginSchedule() {
    if (_disposed) return;
    MiddlewareManager::getInstance()->addMiddleware(this);
}

void KiteArmatureCacheDisplay::stopSchedule() { MiddlewareManager::getInstance()->removeMiddleware(this); }

uint32_t KiteArmatureCacheDisplay::getRenderOrder() const {
    return _nodeProxy != nullptr ? _nodeProxy->getRenderOrder() : 0;
}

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

Armature* KiteArmatureCacheDisplay::getArmature() const {
    if (_cache == nullptr || _cache->getDisplay() == nullptr) return nullptr;
    return _cache->getDisplay()->getArmature();
}

Animation* KiteArmatureCacheDisplay::getAnimation() const {
    Armature* armature = getArmature();
    return armature != nullptr ? armature->getAnimation() : nullptr;
}

void KiteArmatureCacheDisplay::setColor(const kite::Color4B& color) { _displayColor = kite::Color4F(color); }

void KiteArmatureCacheDisplay::bindNodeProxy(kite::renderer::NodeProxy* node) { replaceRetained(&_nodeProxy, node); }

void KiteArmatureCacheDisplay::setEffect(kite::renderer::EffectVariant* effect) { replaceRetained(&_effect, effect); }

void KiteArmatureCacheDisplay::setAttachUtil(AttachUtilBase* util) { replaceRetained(&_attachUtil, util); }

void KiteArmatureCacheDisplay::addDBEventListener(const std::string& type, const std::function<void(EventObject*)>&) {
    _listenedTypes[type] = true;
}

void KiteArmatureCacheDisplay::removeDBEventListener(const std::string& type,
                                                     const std::function<void(EventObject*)>&) {
    _listenedTypes.erase(type);
}

void KiteArmatureCacheDisplay::dispatchDBEvent(const std::string& type, EventObject* event) {
    if (_listenedTypes.find(type) == _listenedTypes.end() || !_dbEventCallback) return;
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

void KiteArmatureCacheDisplay::sendEvent(const char* type) {
    if (_disposed || _sharedEvent == nullptr) return;
    _sharedEvent->type = type;
    dispatchDBEvent(type, _sharedEvent);
}

void KiteArmatureCacheDisplay::advance(float dt) {
    WorldClock* clock = KiteFactory::getFactory()->getClock();
    const float globalScale = clock != nullptr ? clock->getTimeScale() : 1.0f;
    if (_finished) {
        if (_currentFrames != nullptr && !_currentFrames->isComplete) _cache->cacheFramesUpTo(_currentAnimation, -1);
        return;
    }
    if (_currentFrames == nullptr) return;
    const float step = globalScale * _timeScale * dt;
    if (static_cast<double>(_elapsed) <= 0.00001 && _passesDone == 0) sendEvent(EventObject::START);
    // The callback may have disposed the display or restarted the animation.
    if (_disposed || _currentFrames == nullptr) return;
    _elapsed += step;
    auto index = static_cast<int32_t>(std::floor(_elapsed / ArmatureCache::FrameStep));
    if (!_currentFrames->isComplete) _cache->cacheFramesUpTo(_currentAnimation, index);
    const auto frameCount = static_cast<int32_t>(_currentFrames->getFrameCount());
    if (_currentFrames->isComplete && index >= frameCount - 1) {
        _elapsed = 0;
        ++_passesDone;
        index = 0;
        if (_passLimit > 0 && _passesDone >= _passLimit) {
            _passesDone = 0;
            _finished = true;
            index = frameCount - 1;
        }
        _frameIndex = index;
        sendEvent(EventObject::COMPLETE);
        sendEvent(EventObject::LOOP_COMPLETE);
        return;
    }
    _frameIndex = index;
}

bool KiteArmatureCacheDisplay::beginRender() {
    if (_disposed || _nodeProxy == nullptr || _effect == nullptr) return false;
    _assembler = dynamic_cast<kite::renderer::CustomAssembler*>(_nodeProxy->getAssembler());
    if (_assembler == nullptr) return false;
    _assembler->reset();
    _assembler->setUseModel(!_batchEnabled);
    return true;
}

void KiteArmatureCacheDisplay::render(float) {
    if (!beginRender()) return;
    if (_currentFrames == nullptr || _frameIndex < 0) return;
    const ArmatureCache::CachedFrame* frame = _currentFrames->getFrame(static_cast<size_t>(_frameIndex));
    if (frame == nullptr || !MiddlewareManager::getInstance()->isRendering()) return;
    if (frame->getSegments().empty() || frame->getColors().empty()) return;
    writeFrame(*frame);
    if (auto* util = dynamic_cast<CacheModeAttachUtil*>(_attachUtil)) util->updateAttachedNodes(_nodeProxy, *frame);
}

void KiteArmatureCacheDisplay::writeFrame(const ArmatureCache::CachedFrame& frame) {
    _displayColor.a = _nodeProxy->getRealOpacity() / 255.0f;
    kite::middleware::MeshBuffer* meshBuffer = MiddlewareManager::getInstance()->getMeshBuffer(kVertexFormat);
    kite::middleware::IOBuffer& vb = meshBuffer->getVB();
    kite::middleware::IOBuffer& ib = meshBuffer->getIB();
    const kite::Mat4& world = _nodeProxy->getWorldMatrix();
    const bool needColor = std::fabs(_displayColor.r - 1) > kColorTolerance ||
                           std::fabs(_displayColor.g - 1) > kColorTolerance ||
                           std::fabs(_displayColor.b - 1) > kColorTolerance ||
                           std::fabs(_displayColor.a - 1) > kColorTolerance || _opacityModifyRGB;
    const std::vector<ArmatureCache::CachedColor>& colors = frame.getColors();
    size_t nextColor = 0;
    kite::Color4B colorBytes;
    uint64_t colorLimit = 0;
    auto takeColor = [&]() {
        const ArmatureCache::CachedColor& entry = colors[nextColor++];
        const float alpha = entry.color.a * _displayColor.a;
        const float multiplier = _opacityModifyRGB ? alpha / 255.0f : 1.0f;
        colorBytes = kite::Color4B(colorByte(_displayColor.r * multiplier * entry.color.r),
                                   colorByte(_displayColor.g * multiplier * entry.color.g),
                                   colorByte(_displayColor.b * multiplier * entry.color.b), colorByte(alpha));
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
        const size_t vbSize = static_cast<size_t>(segment.vertexFloatCount) * sizeof(float);
        const auto indexCount = static_cast<size_t>(segment.indexCount);
        // Both streams first: either one running out turns the page for both.
        vb.checkSpace(vbSize, true);
        ib.checkSpace(indexCount * sizeof(uint16_t), true);
        const size_t vertexOffset = vb.getCurPos();
        vb.writeBytes(vertexSource + vbFrom, vbSize);
        const bool written = !vb.isOutRange() && vb.getCurPos() == vertexOffset + vbSize;
        auto* vertices = reinterpret_cast<SlotVertex*>(vb.getBuffer() + vertexOffset);
        const size_t vertexCount = written ? vbSize / kVertexBytes : 0;
        if (_batchEnabled) {
            kite::Vec3 out;
            for (size_t k = 0; k < vertexCount; ++k) {
                world.transformVector(vertices[k].x, vertices[k].y, 0, 1, &out);
                vertices[k].x = out.x;
                vertices[k].y = out.y;
            }
        }
        if (needColor) {
            for (size_t k = 0; k < vertexCount; ++k) {
                const uint64_t floatIndex = vbFrom / sizeof(float) + k * kFloatsPerVertex;
                if (floatIndex >= colorLimit && nextColor < colors.size()) takeColor();
                vertices[k].color = colorBytes;
            }
        }
        _assembler->updateIARange(j, static_cast<int32_t>(ib.getCurPos() / sizeof(uint16_t)),
                                  static_cast<int32_t>(indexCount));
        const auto shift = static_cast<uint16_t>(vertexOffset / kVertexBytes);
        for (size_t i = 0; i < indexCount; ++i) {
            ib.writeUint16(static_cast<uint16_t>(indexSource[ibFrom / sizeof(uint16_t) + i] + shift));
        }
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
        vbFrom += vbSize;
        ibFrom += indexCount * sizeof(uint16_t);
    }
}

}  // namespace dragonBones
