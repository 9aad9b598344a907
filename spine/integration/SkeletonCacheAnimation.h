#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Color4F.h"
#include "middleware/IMiddleware.h"
#include "spine/integration/BatchEffects.h"
#include "spine/integration/SkeletonCache.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace kite {
namespace renderer {
class EffectVariant;
class NodeProxy;
}  // namespace renderer
}  // namespace kite

namespace spine {

class Animation;
class Attachment;
class AttachUtilBase;
class Bone;
class Skeleton;
class Slot;

// A skeleton that plays from baked frames: each update asks its cache to bake up to the
// play time, each render copies the frame of that time into the middleware mesh buffers.
// The cache is shared by every player of the uuid, or private to this one. One animation
// plays at a time, by name, once or looping, with a queue of further ones.
class SkeletonCacheAnimation : public kite::middleware::IMiddleware, public kite::Ref {
public:
    using AnimationListener = std::function<void(std::string)>;

    SkeletonCacheAnimation(const std::string& uuid, bool isShare);
    ~SkeletonCacheAnimation() override;

    void update(float dt) override;
    void render(float dt) override;
    uint32_t getRenderOrder() const override;

    void setAnimation(const std::string& name, bool loop);
    void addAnimation(const std::string& name, bool loop, float delay = 0);
    void updateAnimationCache(const std::string& name);
    void updateAllAnimationCache();

    // Both change what every sharer of the cache shows, so every baked frame goes.
    void setSkin(const std::string& skinName);
    void setSkin(const char* skinName);
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    bool setAttachment(const std::string& slotName, const char* attachmentName);

    Bone* findBone(const std::string& boneName) const;
    Slot* findSlot(const std::string& slotName) const;
    Attachment* getAttachment(const std::string& slotName, const std::string& attachmentName) const;
    Skeleton* getSkeleton() const;
    Animation* findAnimation(const std::string& name) const;
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void paused(bool value) { _paused = value; }
    bool isPaused() const { return _paused; }
    void setColor(const kite::Color4B& color);
    void setBatchEnabled(bool enabled) { _enableBatch = enabled; }
    void setOpacityModifyRGB(bool value) { _premultipliedAlpha = value; }
    bool isOpacityModifyRGB() const { return _premultipliedAlpha; }
    void setUseTint(bool enabled) { _useTint = enabled; }

    void setAttachUtil(AttachUtilBase* attachUtil);
    void bindNodeProxy(kite::renderer::NodeProxy* node);
    void setEffect(kite::renderer::EffectVariant* effect);

    void beginSchedule();
    void stopSchedule();
    void onEnable() { beginSchedule(); }
    void onDisable() { stopSchedule(); }

    void setStartListener(const AnimationListener& listener) { _startListener = listener; }
    void setEndListener(const AnimationListener& listener) { _endListener = listener; }
    void setCompleteListener(const AnimationListener& listener) { _completeListener = listener; }

    SkeletonCache* getSkeletonCache() const { return _skeletonCache; }
    // The record being played; null for a name the skeleton lacks (or without skeleton data).
    SkeletonCache::CachedAnimation* getCachedAnimation() const { return _cachedAnimation; }
    int getFrameIndex() const { return _frameIndex; }
    bool isAnimationComplete() const { return _animationComplete; }

private:
    friend class CacheFrameDrawing;

    struct QueuedAnimation {
        std::string name;
        bool loop = false;
        float delay = 0;
    };

    // While no animation plays: bakes the last one to its end, or starts the next queued
    // one once its delay has passed.
    void advanceQueue(float step);
    void finishPass(int* frameIndex);
    void clearFrames();
    static void call(const AnimationListener& listener, const std::string& name);

    float _timeScale = 1;
    bool _paused = false;
    bool _enableBatch = false;
    kite::Color4F _nodeColor{1, 1, 1, 1};
    bool _premultipliedAlpha = false;
    kite::renderer::NodeProxy* _nodeProxy = nullptr;
    kite::renderer::EffectVariant* _effect = nullptr;
    AnimationListener _startListener;
    AnimationListener _endListener;
    AnimationListener _completeListener;
    SkeletonCache* _skeletonCache = nullptr;
    SkeletonCache::CachedAnimation* _cachedAnimation = nullptr;
    int32_t _frameIndex = -1;
    float _accumulatedTime = 0;
    int32_t _playCount = 0;
    int32_t _playTimes = 0;
    bool _animationComplete = true;
    std::string _animationName;
    bool _useTint = false;
    std::deque<std::unique_ptr<QueuedAnimation>> _animationQueue;
    std::unique_ptr<QueuedAnimation> _pendingAnimation;
    AttachUtilBase* _attachUtil = nullptr;
    BatchEffects _batchEffects;
};

}  // namespace spine
