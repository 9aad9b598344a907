#pragma once

#include "foundation/math/Color4F.h"
#include "foundation/math/Mat4.h"
#include "spine/integration/FrameArena.h"
#include "spine/integration/FrameArenaAllocator.h"
#include "spine/integration/FrameArenaBuffer.h"
#include "spine/integration/SkeletonAnimation.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace middleware {
class Texture2D;
}
}  // namespace kite

namespace spine {

// Bakes the animations of one skeleton into frames that cache-mode skeletons replay by
// copying: per frame the bone matrices, the world-space vertices and indices of every drawn
// slot, the runs of vertices that share a colour pair, and the draw segments (runs of slots
// that share a texture and a blend mode). Each animation is baked on demand, only as far as
// a player has asked, and once however many players share the cache.
class SkeletonCache : public SkeletonAnimation {
public:
    // One baked step: 1/60 s.
    static const float FrameStep;
    // An animation that never reports its completion stops baking past this many seconds.
    static const float MaxCachedTime;

    // Components from 0 to 255; the dark alpha is always 0.
    struct CachedColor {
        kite::Color4F color;
        kite::Color4F darkColor;
        // Where, in floats from the start of the frame's vertices, this pair's run ends; a run
        // starts where the previous one ended.
        int32_t vertexFloatEnd = 0;
    };

    // Indices of a segment count from the segment's own first vertex.
    class CachedSegment {
    public:
        CachedSegment() = default;
        ~CachedSegment();
        CachedSegment(CachedSegment&& other) noexcept;
        CachedSegment& operator=(CachedSegment&& other) noexcept;
        CachedSegment(const CachedSegment&) = delete;
        CachedSegment& operator=(const CachedSegment&) = delete;

        kite::middleware::Texture2D* getTexture() const { return _texture; }
        // Holds the new texture (retained) in place of the old one (released).
        void setTexture(kite::middleware::Texture2D* texture);

        int32_t indexCount = 0;
        // 6 floats per vertex: x, y, u, v, then the two colours' 8 bytes.
        int32_t vertexFloatCount = 0;
        int32_t blendMode = 0;

    private:
        kite::middleware::Texture2D* _texture = nullptr;
    };

    // A frame keeps its records by value, in lists and buffers whose storage comes from its
    // animation's arena (from the heap for a frame made on its own), so thousands of frames
    // stay cheap to bake, hold and free.
    class CachedFrame {
    public:
        template <typename T>
        using Records = std::vector<T, FrameArenaAllocator<T>>;

        explicit CachedFrame(FrameArena* arena = nullptr)
            : bones(FrameArenaAllocator<kite::Mat4>(arena)),
              colors(FrameArenaAllocator<CachedColor>(arena)),
              segments(FrameArenaAllocator<CachedSegment>(arena)),
              indexBuffer(arena),
              vertexBuffer(arena) {}
        CachedFrame(const CachedFrame&) = delete;
        CachedFrame& operator=(const CachedFrame&) = delete;

        size_t getBoneCount() const { return bones.size(); }
        // The record at index, appended first when index is the current count; null beyond.
        kite::Mat4* boneAt(size_t index);
        CachedColor* colorAt(size_t index);
        CachedSegment* segmentAt(size_t index);

        Records<kite::Mat4> bones;
        Records<CachedColor> colors;
        Records<CachedSegment> segments;
        // Unsigned 16-bit indices.
        FrameArenaBuffer indexBuffer;
        // TintVertex records.
        FrameArenaBuffer vertexBuffer;
    };

    class CachedAnimation {
    public:
        explicit CachedAnimation(std::string animationName) : name(std::move(animationName)) {}
        ~CachedAnimation();
        CachedAnimation(const CachedAnimation&) = delete;
        CachedAnimation& operator=(const CachedAnimation&) = delete;

        // Frame i is the pose after i + 1 steps of FrameStep; null past the last baked one.
        CachedFrame* getFrame(int index) const;
        size_t getFrameCount() const { return _frames.size(); }
        CachedFrame* frameAt(size_t index);
        void reset();
        // The bytes the frames hold, in the blocks of their arena, which a reset keeps for the
        // frames baked again.
        size_t getHeldBytes() const { return _arena.heldBytes(); }

        std::string name;
        bool complete = false;
        float totalTime = 0;

    private:
        void dropFrames();

        // The frames live in the arena: they are destroyed before it hands their memory out
        // again or frees it.
        std::vector<CachedFrame*> _frames;
        FrameArena _arena;
    };

    SkeletonCache() = default;
    ~SkeletonCache() override;

    // Unlike a player's update: no pause, no time scales.
    void update(float dt) override;
    // A cache never draws and never joins the middleware manager's frame.
    void render(float) override {}
    void beginSchedule() override {}
    void stopSchedule() override {}
    void handleStateEvent(TrackEntry* entry, int kind, Event* event) override;

    // The record of that animation, made empty on first request; null for a name the
    // skeleton data lacks (and without a skeleton).
    CachedAnimation* getCachedAnimation(const std::string& name);
    // Bakes frames of that animation until frame frameIndex exists; -1 bakes to the end.
    void cacheFramesUpTo(const std::string& name, int frameIndex);
    void cacheNextFrame(CachedAnimation* animation);
    void clearCachedAnimation(const std::string& name);
    void clearAllCachedAnimations();

    const std::string& getCurrentAnimationName() const { return _currentAnimationName; }

private:
    CachedAnimation* findRecord(const std::string& name) const;

    // The animation whose baking may be unfinished: the skeleton is shared by all animations
    // of the cache, so it is finished before another one moves the skeleton.
    std::string _currentAnimationName;
    std::map<std::string, std::unique_ptr<CachedAnimation>> _animations;
};

}  // namespace spine
