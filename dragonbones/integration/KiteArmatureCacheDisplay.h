/*
 * Declares a display that the middleware drives through update, which picks a baked frame, and
 * render, which draws it. It is registered on construction and again by beginSchedule, until
 * stopSchedule or dispose removes it. Nothing plays before playAnimation, and drawing also needs a
 * node proxy and an effect. The node, effect, attach helper and cache are held by reference until
 * dispose.
 */
#pragma once

#include "dragonbones/integration/ArmatureCache.h"
#include "dragonbones/integration/BatchEffects.h"
#include "foundation/Ref.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Color4F.h"
#include "middleware/IMiddleware.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kite {
namespace renderer {
class CustomAssembler;
class EffectVariant;
class NodeProxy;
}  // namespace renderer
}  // namespace kite

namespace dragonBones {

class Animation;
class Armature;
class AttachUtilBase;
class EventObject;

// Plays an armature from the frames of its cache: steps the frame index from elapsed
// time, sends "start", "complete" and "loopComplete", and copies the current frame into
// the shared mesh buffer, one batch per cached segment. It is a middleware object of its own.
class KiteArmatureCacheDisplay : public kite::middleware::IMiddleware, public kite::Ref {
public:
    using EventCallback = std::function<void(EventObject*)>;

    KiteArmatureCacheDisplay(const std::string& armatureName, const std::string& armatureKey,
                             const std::string& atlasUUID, bool isShare);
    ~KiteArmatureCacheDisplay() override;

    void update(float dt) override;
    void render(float dt) override;
    uint32_t getRenderOrder() const override;

    void dispose();
    void beginSchedule();
    void stopSchedule();
    void onEnable() { beginSchedule(); }
    void onDisable() { stopSchedule(); }
    void playAnimation(const std::string& name, int32_t playTimes);
    void updateAnimationCache(const std::string& name);
    void updateAllAnimationCache();
    Armature* getArmature() const;
    Animation* getAnimation() const;
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setColor(const kite::Color4B& color);
    void setBatchEnabled(bool enabled) { _batchEnabled = enabled; }
    void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    void bindNodeProxy(kite::renderer::NodeProxy* node);
    void setEffect(kite::renderer::EffectVariant* effect);
    void setAttachUtil(AttachUtilBase* util);
    void addDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener = nullptr);
    void removeDBEventListener(const std::string& type, const std::function<void(EventObject*)>& listener = nullptr);
    void dispatchDBEvent(const std::string& type, EventObject* event);
    void setDBEventCallback(const EventCallback& callback) { _dbEventCallback = callback; }

    ArmatureCache* getCache() const { return _cache; }
    int32_t getFrameIndex() const { return _frameIndex; }
    bool isDisposed() const { return _disposed; }

private:
    void advance(float dt);
    void sendEvent(const char* type);
    bool beginRender();
    void writeFrame(const ArmatureCache::CachedFrame& frame);

    float _timeScale = 1;
    // Negative means there is no frame to draw, as before the first playAnimation.
    int32_t _frameIndex = -1;
    // Scaled time within the current pass; it returns to 0 when the pass ends.
    float _elapsed = 0;
    int32_t _passesDone = 0;
    // Zero or less loops without end, since advance only compares positive limits.
    int32_t _passLimit = 0;
    // Starts true so that updates do nothing until playAnimation clears it.
    bool _finished = true;
    std::string _currentAnimation;
    // Obtained from the cache without taking a reference, so it must not outlive the display's
    // hold on the cache.
    ArmatureCache::CachedAnimation* _currentFrames = nullptr;
    // Used as a set: a type is listened to when its key is present, and the value is not read.
    std::map<std::string, bool> _listenedTypes;
    kite::Color4F _displayColor{1, 1, 1, 1};
    bool _batchEnabled = false;
    bool _opacityModifyRGB = false;
    EventCallback _dbEventCallback;
    kite::renderer::NodeProxy* _nodeProxy = nullptr;
    kite::renderer::EffectVariant* _effect = nullptr;
    ArmatureCache* _cache = nullptr;
    // Comes from the object pool and goes back with returnToPool, unlike the retained pointers
    // around it.
    EventObject* _sharedEvent = nullptr;
    AttachUtilBase* _attachUtil = nullptr;
    // Not retained; beginRender looks it up afresh, so use it only within the render that follows.
    kite::renderer::CustomAssembler* _assembler = nullptr;
    BatchEffects _batchEffects;
    // Set once and never cleared: a disposed display cannot be brought back.
    bool _disposed = false;
};

}  // namespace dragonBones
