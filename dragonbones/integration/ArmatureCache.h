#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Color4F.h"
#include "foundation/math/Mat4.h"
#include "middleware/IOBuffer.h"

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

namespace dragonBones {

class Armature;
class KiteArmatureDisplay;

// Bakes the animations of one armature into ready frames, one per FrameStep and only as
// far as a player has asked: world-space vertices and indices of every drawn slot, the
// runs of vertices sharing a colour, the draw segments and one matrix per bone.
class ArmatureCache : public kite::Ref {
public:
    static const float FrameStep;
    static const float MaxCachedTime;

    // A run of slots that share one texture and one blend mode.
    class CachedSegment {
    public:
        CachedSegment() = default;
        ~CachedSegment();
        CachedSegment(CachedSegment&& other) noexcept;
        CachedSegment& operator=(CachedSegment&& other) noexcept;
        CachedSegment(const CachedSegment&) = delete;
        CachedSegment& operator=(const CachedSegment&) = delete;

        kite::middleware::Texture2D* getTexture() const { return _texture; }
        // Holds one reference on the texture.
        void setTexture(kite::middleware::Texture2D* texture);

        int32_t blendMode = 0;
        int64_t indexCount = 0;
        int64_t vertexFloatCount = 0;

    private:
        kite::middleware::Texture2D* _texture = nullptr;
    };

    // A colour (components 0..255) and where, in floats from the frame's first vertex, the
    // run of vertices drawn in it ends; a run starts where the previous one ended.
    struct CachedColor {
        kite::Color4F color{0, 0, 0, 0};
        uint64_t vertexFloatEnd = 0;
    };

    class CachedFrame {
    public:
        CachedFrame() = default;
        CachedFrame(const CachedFrame&) = delete;
        CachedFrame& operator=(const CachedFrame&) = delete;

        size_t getBoneCount() const { return _bones.size(); }
        const kite::Mat4& boneMatrix(size_t index) const { return _bones[index]; }
        const std::vector<CachedColor>& getColors() const { return _colors; }
        const std::vector<CachedSegment>& getSegments() const { return _segments; }
        const kite::middleware::IOBuffer& getVB() const { return _vb; }
        const kite::middleware::IOBuffer& getIB() const { return _ib; }
        kite::middleware::IOBuffer& vb() { return _vb; }
        kite::middleware::IOBuffer& ib() { return _ib; }

        // Get-or-append: the entry at index, a new one appended when index is the count,
        // null past that. Pointers stay valid only until the next append.
        kite::Mat4* boneAt(size_t index);
        CachedColor* colorAt(size_t index);
        CachedSegment* segmentAt(size_t index);

    private:
        std::vector<kite::Mat4> _bones;
        std::vector<CachedColor> _colors;
        std::vector<CachedSegment> _segments;
        kite::middleware::IOBuffer _vb;
        kite::middleware::IOBuffer _ib;
    };

    class CachedAnimation {
    public:
        explicit CachedAnimation(const std::string& animationName) : name(animationName) {}

        const CachedFrame* getFrame(size_t index) const;
        size_t getFrameCount() const { return _frames.size(); }
        CachedFrame* frameAt(size_t index);
        void reset();

        std::string name;
        bool isComplete = false;
        float totalTime = 0;

    private:
        std::vector<std::unique_ptr<CachedFrame>> _frames;
    };

    ArmatureCache(const std::string& armatureName, const std::string& armatureKey, const std::string& atlasKey);
    ~ArmatureCache() override;

    KiteArmatureDisplay* getDisplay() const { return _display; }
    // Null without a display or for a name the armature has no animation of.
    CachedAnimation* getCachedAnimation(const std::string& animationName);
    // Caches that animation until frame frameIndex exists; -1 caches to its end.
    void cacheFramesUpTo(const std::string& animationName, int32_t frameIndex);
    void clearCachedAnimation(const std::string& animationName);
    void clearAllCachedAnimations();

private:
    void cacheNextFrame(CachedAnimation* animation);
    void captureArmature(Armature* armature, float opacity);
    void closeSegment();

    CachedFrame* _frame = nullptr;
    kite::Color4F _lastColor{-1, -1, -1, -1};
    KiteArmatureDisplay* _display = nullptr;
    int32_t _lastBlendMode = -1;
    int32_t _lastTextureIndex = -1;
    int32_t _currentTextureIndex = -1;
    int32_t _segmentIndexStart = -1;
    int32_t _segmentIndexCount = 0;
    int32_t _segmentVertexFloatCount = 0;
    int32_t _segmentCount = 0;
    std::string _currentAnimationName;
    std::map<std::string, std::unique_ptr<CachedAnimation>> _animations;
};

}  // namespace dragonBones
